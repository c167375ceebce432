/*
 * Keeps a bin swatch's name, cell and cached picture in step with the scene member it stands for,
 * and carries them through scene text. Writing puts out the name, the cell and any valid picture;
 * reading goes through keyword handlers that change the swatch by the same setters other callers
 * use. The size line has to come before the picture rows, because it makes the picture they are
 * read into. A bad number or row does not fail the read: the swatch keeps its old state or loses
 * its picture.
 */
#include "bins/QuendBinItem.h"

#include "bins/StyleManager.h"
#include "scene/doc/SceneX.h"
#include "scene/doc/UndoHistory.h"
#include "scene/io/SceneStream.h"
#include "scene/material/ThumbnailModes.h"
#include "scene/member/SceneCopy.h"
#include "scene/member/SceneMember.h"
#include "scene/ports/ktPicture.h"
#include "setup/names/UserNames.h"

#include <cstring>
#include <new>
#include <vector>

namespace qx {

namespace {

QuendBinItem& itemOf(Serializable& object) {
    return static_cast<QuendBinItem&>(object);
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A row of the text form: exactly out.size() bytes as hexadecimal pairs, nothing more or less.
bool decodeHexRow(const char* text, std::vector<uint8_t>& out) {
    // At width 50 with three bytes a pixel, out holds 150 bytes and the text must have exactly 300
    // digits. Checking this first keeps the loop inside the text.
    if (std::strlen(text) != 2 * out.size()) return false;
    for (size_t i = 0; i < out.size(); ++i) {
        int hi = hexDigit(text[2 * i]);
        int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Narrows to 16 bits without wrapping: 40000 becomes 32767, where a plain cast would give -25536
// and lose the placement. -1 and -2 pass unchanged, and anything lower becomes -1.
int16_t cellValue(int32_t v) {
    if (v < -2) return -1;
    if (v > QuendBinItem::kMaxCell) return QuendBinItem::kMaxCell;
    return static_cast<int16_t>(v);
}

} // namespace

// The handle starts with no object behind it, so namedMember answers null until the swatch is
// given a member's name.
QuendBinItem::QuendBinItem(SceneX* owner) : owner_(owner), name_(globalNameRegistry(), "unnamed", nullptr) {}

// Defined here because the header only declares ktPicture, and unique_ptr needs the complete type
// to delete it.
QuendBinItem::~QuendBinItem() = default;

SceneMember* QuendBinItem::namedMember() const {
    return static_cast<SceneMember*>(name_.object());
}

void QuendBinItem::fileWithReader() {
    if (readerManager_ != nullptr) readerManager_->fileReaderSwatch(this);
}

void QuendBinItem::setName(const NameRef& name, SceneX* owner) {
    name_ = name;
    if (owner != nullptr) owner_ = owner;
}

bool QuendBinItem::rename(const char* newName) {
    if (owner_ == nullptr || !isAllowedUserName(newName)) return false;
    if (owner_->nameRegistry().find(newName) != nullptr) return false;
    SceneMember* member = namedMember();
    if (member == nullptr) return false;
    // The old text is copied out before the member changes, since name() follows the rename and
    // the undo level needs both names.
    char oldName[Registry::kMaxNameLength + 1];
    std::strncpy(oldName, name(), sizeof oldName - 1);
    oldName[sizeof oldName - 1] = '\0';
    saveUndoRename(*owner_, oldName, newName);
    member->rename(newName);
    return true;
}

void QuendBinItem::setBinPosition(int32_t row, int32_t column) {
    row_ = cellValue(row);
    column_ = cellValue(column);
    // isPlaced reads the cell stored just above, so the flag has to be set last. Either coordinate
    // below zero clears it.
    if (SceneMember* member = namedMember()) member->setDefaultFlag(isPlaced());
}

ktPicture* QuendBinItem::thumbnail(int32_t width, int32_t height) {
    // This form ignores the dirty flag, so the picture may be outdated. The row reader and
    // nameCopyOf use it to reach the stored picture without causing a render.
    if (width == -1 || height == -1) return thumbnail_.get();
    if (thumbnail_ && thumbnailDirty_ == 0 && thumbnail_->width() == width && thumbnail_->height() == height)
        return thumbnail_.get();
    return renderThumbnail(width, height);
}

void QuendBinItem::setThumbnail(std::unique_ptr<ktPicture> picture) {
    // The flag is worked out before the move, which leaves picture null and would make every
    // swatch look dirty.
    thumbnailDirty_ = picture ? 0 : 1;
    thumbnail_ = std::move(picture);
}

ktPicture* QuendBinItem::storeThumbnail(std::unique_ptr<ktPicture> picture) {
    setThumbnail(std::move(picture));
    return thumbnail_.get();
}

int32_t QuendBinItem::write(SceneStream& stream) {
    char escaped[Registry::kMaxNameLength + 1];
    std::strncpy(escaped, name(), sizeof escaped - 1);
    escaped[sizeof escaped - 1] = '\0';
    escapeQuotes(escaped);
    stream.setLine("Name \"%s\"\n", escaped);
    if (int32_t r = stream.writeLine()) return r;
    stream.setLine("BinPosition %d %d\n", static_cast<int32_t>(row_), static_cast<int32_t>(column_));
    if (int32_t r = stream.writeLine()) return r;
    // The dirty flag is not consulted: an outdated picture is written as it stands, and none is
    // rendered for the file.
    if (thumbnail_ && thumbnail_->isValid()) {
        if (int32_t r = thumbnail_->WriteThumbnail(stream, thumbnailSaveMode() == 0)) return r;
    }
    return 0;
}

void QuendBinItem::defineCommands(Registry& table) {
    Serializable::registerKeyword(table, "BinPosition", onBinPosition);
    Serializable::registerKeyword(table, "ThumbnailSize", onThumbnailSize);
    Serializable::registerKeyword(table, "Thumbnail", onThumbnail);
    Serializable::registerKeyword(table, "BinaryThumbnail", onBinaryThumbnail);
}

// Unreadable numbers leave the swatch as it was; the line still counts as read.
int32_t QuendBinItem::onBinPosition(SceneStream& stream, Serializable& object) {
    int32_t row = 0;
    int32_t column = 0;
    // Both numbers are read before either is stored, so a line with one bad number moves nothing.
    if (stream.readBool(row) != 0 || stream.readBool(column) != 0) return 0;
    // Only a placement asks for a free cell; a stored cell is a cell or nothing.
    if (row < 0 || column < 0) row = column = -1;
    // "BinPosition 2 -1" arrives here as -1, -1 and so unplaces the swatch, which also clears the
    // member's flag.
    itemOf(object).setBinPosition(row, column);
    return 0;
}

int32_t QuendBinItem::onThumbnailSize(SceneStream& stream, Serializable& object) {
    QuendBinItem& item = itemOf(object);
    int32_t width = 0;
    int32_t height = 0;
    if (stream.readBool(width) != 0 || stream.readBool(height) != 0) return 0;
    // The size is checked before anything is allocated: a size line from outside may ask for anything. A refused
    // size leaves no picture, so the rows that follow are not read into one.
    if (width <= 0 || height <= 0 || width > kMaxThumbnailSide || height > kMaxThumbnailSide) {
        item.setThumbnail(nullptr);
        return 0;
    }
    // 24 bits give the three bytes a pixel that readThumbnailRows fills in.
    item.setThumbnail(std::make_unique<ktPicture>(width, height, 24));
    return 0;
}

int32_t QuendBinItem::onThumbnail(SceneStream& stream, Serializable& object) {
    return itemOf(object).readThumbnailRows(stream, false);
}

int32_t QuendBinItem::onBinaryThumbnail(SceneStream& stream, Serializable& object) {
    return itemOf(object).readThumbnailRows(stream, true);
}

// Every row must arrive whole; a picture with a short or damaged row is dropped (and so rendered afresh), and
// reading goes on with the next keyword.
int32_t QuendBinItem::readThumbnailRows(SceneStream& stream, bool binary) {
    ktPicture* picture = thumbnail(-1, -1);
    if (picture == nullptr || !picture->isValid()) return 0;
    const bool mac = macFileFlag();
    const size_t stored = mac ? 4 : 3;
    const int32_t width = picture->width();
    std::vector<uint8_t> row(static_cast<size_t>(width) * stored);
    // A 50-pixel row of three-byte pixels needs 300 digits and gets 302 characters, leaving room
    // for the terminator and one more. Binary rows go straight into row and leave this buffer
    // unused.
    std::vector<char> token(binary ? 1 : 2 * row.size() + 2);
    for (int32_t y = 0; y < picture->height(); ++y) {
        bool whole = false;
        if (binary) {
            whole = stream.readBytes(row.data(), static_cast<int32_t>(row.size())) == 0;
        } else {
            whole = stream.readToken(token.data(), static_cast<int32_t>(token.size())) == 0 &&
                    decodeHexRow(token.data(), row);
        }
        if (!whole) {
            // This frees the object picture points to, so the function must return at once. The
            // rows already copied go with it, and the swatch is dirty again.
            setThumbnail(nullptr);
            return 0;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* in = row.data() + stored * static_cast<size_t>(x);
            uint8_t* out = picture->pixel(x, y);
            if (mac) {
                // Older files hold a pad byte, then red, green, blue.
                out[0] = in[3];
                out[1] = in[2];
                out[2] = in[1];
            } else {
                // Three-byte rows already have the picture's own byte order, blue first, and are
                // copied straight across.
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
    return 0;
}

void QuendBinItem::takeFreeName(SceneX* owner, const char* defaultName, const char* fallback) {
    char name[SceneInterface::kNameBufferSize] = {};
    std::strncpy(name, fallback, sizeof name - 1);
    if (owner != nullptr) makeFreeName(*owner, defaultName, name);
    // The name is registered without an object, so the swatch has no member and writes no block by
    // default until it is named properly. The null owner leaves owner_ as it was.
    setName(NameRef(globalNameRegistry(), name, nullptr), nullptr);
}

void QuendBinItem::nameCopyOf(SceneX* owner, QuendBinItem& source, SceneMember& from, const char* name,
                              const char* defaultName, CopyMode copyMode) {
    // The picture is duplicated because each swatch owns its own; the copy counts as clean.
    if (ktPicture* picture = source.thumbnail(-1, -1)) setThumbnail(std::make_unique<ktPicture>(*picture));
    SceneMember* copy =
        copyObjectIntoScene(*owner, from, copyMode, name != nullptr && name[0] != '\0' ? name : defaultName);
    if (copy == nullptr) throw std::bad_alloc();
    setName(copy->nameRef(), nullptr);
    // Protects the copy even though the swatch may have no cell yet. A later setBinPosition sets
    // the flag again from the cell.
    copy->setDefaultFlag(true);
}

void QuendBinItem::nameMemberOf(SceneX* owner, SceneMember& member, CopyMode copyMode) {
    SceneMember* named = &member;
    // An owner that is not a scene casts to null, so such a member is copied into the given scene
    // too.
    if (dynamic_cast<SceneX*>(member.owner()) != owner) {
        named = copyObjectIntoScene(*owner, member, copyMode, nullptr);
        if (named == nullptr) throw std::bad_alloc();
    }
    setName(named->nameRef(), nullptr);
    named->setDefaultFlag(true);
}

} // namespace qx
