// QuendBinItem: the base of the bin swatches, the small pictures that stand for one reusable thing of a bin (a
// material, an object style, a light, a lighting style). It holds what every swatch has: the scene that owns the
// thing, a handle to the thing's name (whose value is the thing, or nothing), the swatch's cell in the bin grid, its
// selection state and a cached thumbnail. It writes itself as a keyword block of scene text (how swatches travel in
// project files and bin libraries) and reads that block back through the keywords defineCommands registers.
//
//     swatch->setBinPosition(0, 3);             // placed: the named member is kept by the purge
//     ktPicture* p = swatch->thumbnail(50, 50); // rendered only when dirty or asked for at another size
//     swatch->writeObject(stream);              // "begin <kind>", Name, BinPosition, thumbnail, "end <kind>"
//
// The swatch owns its thumbnail; the bin (StyleBin) that lists it owns the swatch. The owner scene is not owned.
#pragma once

#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"
#include "scene/member/CopyMode.h"

#include <cstdint>
#include <memory>

namespace qx {

class SceneMember;
class SceneX;
class StyleManager;
class ktPicture;

class QuendBinItem : public Serializable {
public:
    // Selection states.
    enum Selection : uint8_t { kNotSelected = 0, kSelected = 1, kAddedToSelection = 2 };
    // Thumbnails are small pictures: the largest the system makes is 120 x 83. A side up to this fits one row of
    // the text form into the stream's token buffer also for the four-byte pixels of older files, and bounds what a
    // "ThumbnailSize" line from outside can make the reader allocate.
    static constexpr int32_t kMaxThumbnailSide = 127;
    // Cells are 16-bit; rows and columns read from outside (and rows moved down by a library append) stay below.
    static constexpr int32_t kMaxCell = 32767;

    explicit QuendBinItem(SceneX* owner);
    ~QuendBinItem() override;
    QuendBinItem(const QuendBinItem&) = delete;
    QuendBinItem& operator=(const QuendBinItem&) = delete;

    // The swatch's own lines: "Name", "BinPosition" and the thumbnail when there is one. Answers 0, or the stream's
    // write failure.
    int32_t write(SceneStream& stream) override;

    SceneX* owner() const { return owner_; }
    // The name text, after any rename the handle follows.
    const char* name() const { return name_.name(); }
    // Renames the thing the swatch stands for (with an undo level of the owner scene); false when the owner already
    // holds the name, when the name is not one a user may type, or when the swatch names nothing.
    virtual bool rename(const char* newName);
    NameRef* nameRef() { return &name_; }
    // Points the swatch at another named thing; the owner changes only when one is given.
    void setName(const NameRef& name, SceneX* owner);
    // The scene member the name stands for, or null.
    SceneMember* namedMember() const;
    // The manager that made the swatch for a reader of scene text (a project or one of its libraries): the swatch's
    // "Name" line files it there. A swatch made otherwise has none and stays with whoever made it.
    void setReaderManager(StyleManager* manager) { readerManager_ = manager; }

    int32_t selectionState() const { return selection_; }
    int32_t row() const { return row_; }
    int32_t column() const { return column_; }
    bool isPlaced() const { return row_ >= 0 && column_ >= 0; }
    // Stores the cell; the named member's defaultObject flag follows whether the swatch is now placed.
    void setBinPosition(int32_t row, int32_t column);

    // Whether the swatch has a block to write: it stands for something (a member of its owner, for the kinds that
    // name one). A block of a swatch whose thing is gone is left out of every file.
    virtual bool writesBlock() const { return namedMember() != nullptr; }

    // Renders a new picture of the size, stores it (clean) and answers it; null when the thing is missing.
    virtual ktPicture* renderThumbnail(int32_t width, int32_t height) = 0;
    // The cached picture: with -1 for either side the stored one (possibly none) without rendering; else rendered
    // again when dirty, missing or of another size.
    ktPicture* thumbnail(int32_t width, int32_t height);
    // Takes the picture (null: none, and dirty).
    void setThumbnail(std::unique_ptr<ktPicture> picture);
    void setThumbnailDirty(bool dirty) { thumbnailDirty_ = dirty ? 1 : 0; }
    void markThumbnailDirty() { thumbnailDirty_ = 1; }
    bool isThumbnailDirty() const { return thumbnailDirty_ != 0; }

    void select() { selection_ = kSelected; }
    void addToSelection() { selection_ = kAddedToSelection; }
    void deselect() { selection_ = kNotSelected; }

    // Registers "BinPosition", "ThumbnailSize", "Thumbnail" and "BinaryThumbnail" on a kind's keyword table.
    static void defineCommands(Registry& table);

protected:
    // What the kinds' "Name" handlers do once the name stands for something: the swatch joins the bin of the manager
    // that made it for the reader (during a library read, the bin the library is read into).
    void fileWithReader();

    // The kinds' renders store their result through this (clean).
    ktPicture* storeThumbnail(std::unique_ptr<ktPicture> picture);

    // The keyword table of a kind whose block holds only its name (read by onName) and the shared commands: a table
    // of the kind's own.
    template <class Kind>
    static Registry& namedBlockKeywords(KeywordHandler onName) {
        static Registry table(Registry::kDefaultBuckets);
        static const bool made = [onName] {
            Serializable::registerKeyword(table, "Name", onName);
            Serializable::registerKeyword(table, "end", Serializable::endHandler);
            defineCommands(table);
            return true;
        }();
        (void)made;
        return table;
    }

    // What the kinds' constructors share. A stream swatch takes a free variant of defaultName in owner (without an
    // owner, fallback) until its "Name" line names it.
    void takeFreeName(SceneX* owner, const char* defaultName, const char* fallback);
    // Names a copy of from (what source names) made in owner under name, or defaultName when name is empty; the
    // swatch takes source's picture. Throws bad_alloc when the copy could not be made.
    void nameCopyOf(SceneX* owner, QuendBinItem& source, SceneMember& from, const char* name, const char* defaultName,
                    CopyMode copyMode);
    // Names member, copied into owner first when it lives in another scene; the member is protected while named.
    void nameMemberOf(SceneX* owner, SceneMember& member, CopyMode copyMode);

private:
    static int32_t onBinPosition(SceneStream& stream, Serializable& object);
    static int32_t onThumbnailSize(SceneStream& stream, Serializable& object);
    static int32_t onThumbnail(SceneStream& stream, Serializable& object);
    static int32_t onBinaryThumbnail(SceneStream& stream, Serializable& object);
    int32_t readThumbnailRows(SceneStream& stream, bool binary);

    SceneX* owner_;
    StyleManager* readerManager_ = nullptr;
    NameRef name_;
    uint8_t thumbnailDirty_ = 1;
    std::unique_ptr<ktPicture> thumbnail_;
    int16_t row_ = -1;
    int16_t column_ = -1;
    uint8_t selection_ = kNotSelected;
};

} // namespace qx
