#include "bins/StyleManager.h"

#include "bins/QuendBinItem.h"
#include "bins/StyleBin.h"
#include "kt/window/ktWindow.h"
#include "scene/doc/SceneX.h"
#include "scene/io/DiskFile.h"
#include "scene/io/FileReplacement.h"
#include "scene/io/FileSceneStream.h"
#include "scene/ports/ApplicationPort.h"
#include "setup/viewer/ViewerController.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace qx {

ktWindow* binQuestionOwner() {
    auto* viewer = dynamic_cast<ViewerController*>(currentApplication().setupViewer());
    auto* view = viewer != nullptr ? dynamic_cast<ktWindow*>(viewer->window()) : nullptr;
    ktWindow* top = view != nullptr ? view->topWindow() : nullptr;
    return top != nullptr && !top->isHidden() ? top : nullptr;
}

StyleManager::StyleManager(int32_t columns) : columns_(columns), bin_(std::make_unique<StyleBin>(columns)) {}

StyleManager::~StyleManager() {
    bin_.reset();
    dropReaderSwatches();
    deleteScratch();
}

void StyleManager::deleteScratch() {
    scratch_.reset();
}

int32_t StyleManager::write(SceneStream& stream) {
    return writeBlocks(stream, scratch_.get());
}

int32_t StyleManager::writeBlocks(SceneStream& stream, SceneX* library) {
    if (library != nullptr && acceptsSceneBlock()) {
        if (int32_t r = library->writeObject(stream)) return r;
    }
    for (int32_t i = 0; i < bin_->count(); ++i) {
        QuendBinItem* swatch = bin_->item(i);
        // A swatch whose thing is gone has nothing to say; its block is left out, so no block is left open.
        if (!swatch->isPlaced() || !swatch->writesBlock()) continue;
        if (int32_t r = swatch->writeObject(stream)) return r;
    }
    return 0;
}

QuendBinItem* StyleManager::makeReaderSwatch(SceneX* owner) {
    readerSwatches_.push_back(makeStreamSwatch(owner));
    readerSwatches_.back()->setReaderManager(this);
    return readerSwatches_.back().get();
}

void StyleManager::fileReaderSwatch(QuendBinItem* swatch) {
    auto it =
        std::find_if(readerSwatches_.begin(), readerSwatches_.end(), [&](const auto& p) { return p.get() == swatch; });
    if (it == readerSwatches_.end()) {
        // Not a reader's own: the bin takes it or the caller keeps it.
        (void)bin_->placeItem(swatch, -1, -1);
        return;
    }
    QuendBinItem* raw = it->release();
    readerSwatches_.erase(it);
    // A swatch another of its name took the part of stays kept until the read is over: the stream still sends it
    // the rest of its block.
    if (!bin_->placeItem(raw, -1, -1)) readerSwatches_.emplace_back(raw);
}

void StyleManager::dropReaderSwatches() {
    for (auto& swatch : readerSwatches_) {
        // Such a swatch names what a swatch of the bin names; going, it must not take that one's protection.
        swatch->setName(NameRef(globalNameRegistry(), "unnamed", nullptr), nullptr);
    }
    readerSwatches_.clear();
}

int32_t StyleManager::onBegin(SceneStream& stream, Serializable& object) {
    auto& manager = dynamic_cast<StyleManager&>(object);
    char token[SceneStream::kTokenSize + 1];
    if (stream.readToken(token, sizeof token) != 0) return -1;
    // A library is read only through the load, which makes the scratch scene.
    if (manager.scratch_ == nullptr) return -1;
    if (manager.acceptsSceneBlock() && std::strcmp(token, "SceneX") == 0) {
        return readSceneFromStream(stream, *manager.scratch_);
    }
    if (std::strcmp(token, manager.swatchClassName()) == 0) {
        stream.push(manager.makeReaderSwatch(manager.scratch_.get()));
        return 0;
    }
    return -1;
}

int32_t StyleManager::readLibrary(DiskFile& in, std::unique_ptr<StyleBin>& loaded) {
    std::unique_ptr<StyleBin> kept = std::exchange(bin_, std::make_unique<StyleBin>(columns_));
    scratch_ = std::make_unique<SceneX>();
    int32_t result = 0;
    libraryReadError_ = ReadError();
    {
        FileSceneStream stream(scratch_.get());
        if (stream.setInput(&in) != 0) {
            result = -1;
        } else {
            result = stream.runCommandLoop(*this);
            libraryReadError_ = stream.readerError();
        }
    }
    loaded = std::exchange(bin_, std::move(kept));
    if (result == 0) return 0;
    endLoad(loaded);
    return -1;
}

void StyleManager::endLoad(std::unique_ptr<StyleBin>& loaded) {
    loaded.reset();
    dropReaderSwatches();
    deleteScratch();
}

int32_t StyleManager::loadRowOffset() {
    return std::clamp(bin().rows(), 0, static_cast<int32_t>(QuendBinItem::kMaxCell));
}

void StyleManager::loadedCell(const QuendBinItem& saved, int32_t rowOffset, int32_t& row, int32_t& column) {
    row = -1;
    column = -1;
    if (saved.isPlaced()) {
        row = std::min(saved.row() + rowOffset, static_cast<int32_t>(QuendBinItem::kMaxCell));
        column = saved.column();
    }
}

void StyleManager::dropCell(const SwatchDock& target, int32_t scrollRow, int32_t& row, int32_t& column) {
    row = 0;
    column = 0;
    target.cell(row, column);
    row = std::min(row + scrollRow, static_cast<int32_t>(QuendBinItem::kMaxCell));
}

void StyleManager::emptyBin() {
    bin().deleteAll();
    bin().setRows(0);
    bin().setSelectedCount(0);
    dropReaderSwatches();
}

void StyleManager::removeSwatches(bool selectedOnly) {
    StyleBin& b = bin();
    for (int32_t i = b.count() - 1; i >= 0; --i) {
        QuendBinItem* swatch = b.item(i);
        if (swatch == nullptr) break;
        if (selectedOnly && swatch->selectionState() == QuendBinItem::kNotSelected) continue;
        b.removeItem(swatch);
    }
}

QuendBinItem* StyleManager::fileCopy(std::unique_ptr<QuendBinItem> copy, bool place) {
    QuendBinItem* made = copy.get();
    if (!bin().placeItem(made, place ? -2 : -1, place ? -2 : -1)) return bin().findByName(made->name());
    return copy.release();
}

void StyleManager::selectAlone(QuendBinItem* item) {
    StyleBin& b = bin();
    b.deselectAll();
    if (item != nullptr && b.contains(item)) {
        item->select();
        b.setSelectedCount(1);
    }
}

int32_t StyleManager::writeLibrary(DiskFile& out, SceneX* library) {
    FileSceneStream stream(library);
    if (stream.setOutput(&out) != 0) return -1;
    const int32_t r = writeBlocks(stream, library);
    return r != 0 || stream.hasWriteError() ? -1 : 0;
}

int32_t StyleManager::saveLibraryFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return -1;
    // Written beside the library and put in its place only once whole, with the permissions every other save gives
    // (the old library's, or those the umask leaves to a new file).
    FileReplacement out(path);
    if (out.open() != 0) return -1;
    if (saveLibrary(out.file()) != 0) return -1;
    return out.commit();
}

} // namespace qx
