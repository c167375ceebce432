// StyleManager: what the four bin managers share. A manager owns its bin grid (StyleBin) and carries the bin's
// library files: plain scene text that is the sequence of blocks the manager writes (a "SceneX" block of the things
// the swatches stand for, then one block per placed swatch), read back with the manager as the top object of a
// file stream, whose "begin" handler fills a scratch scene and makes the swatches.
//
//     QuendMaterialManager& materials = ...;
//     materials.saveLibraryFile("/home/me/gold.ktm");   // complete, or no file at all
//     DiskFile in(path); in.openRead();
//     materials.loadLibrary(in, false);                  // appended below the rows in use
//
// The kinds derive from it: they name their swatch class, make stream swatches, and add the kind's own load,
// drop and delete rules. Swatches that a reader made but that no bin took are kept here until the read is over.
#pragma once

#include "bins/SwatchDock.h"
#include "scene/core/ReadError.h"
#include "scene/core/Registry.h"
#include "scene/io/Serializable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class DiskFile;
class QuendBinItem;
class SceneX;
class StyleBin;
class ktWindow;

// The window a bin's question (a name clash of a library load, the offer to keep or copy a swatch) is asked over:
// the Set-Up window while it is shown, so that the question stays in front of it and the window waits for the
// answer instead of coming over a question that is still open; none without a shown Set-Up window.
ktWindow* binQuestionOwner();

class StyleManager : public Serializable, public SwatchDropHandler {
public:
    explicit StyleManager(int32_t columns);
    ~StyleManager() override;
    StyleManager(const StyleManager&) = delete;
    StyleManager& operator=(const StyleManager&) = delete;

    // The scratch scene as a block, then every placed swatch that stands for something, in list order.
    int32_t write(SceneStream& stream) override;

    // The bin in use: during a library read, the new bin the loaded swatches are filed into.
    StyleBin& bin() { return *bin_; }
    int32_t columns() const { return columns_; }
    SceneX* scratchScene() const { return scratch_.get(); }

    // The kind's swatch class name ("QuendMaterialStyle") and a swatch made by the stream constructor.
    virtual const char* swatchClassName() const = 0;
    virtual std::unique_ptr<QuendBinItem> makeStreamSwatch(SceneX* owner) = 0;
    // Whether a library of the kind holds a "SceneX" block at its outer level.
    virtual bool acceptsSceneBlock() const { return true; }
    // The reader message of the last library read's last command: what stopped a read that failed (a warning, or
    // nothing, for one that was read whole).
    const ReadError& libraryReadError() const { return libraryReadError_; }

    // A swatch for a reader of scene text (project or library), kept here until its "Name" line files it into the
    // bin in use.
    QuendBinItem* makeReaderSwatch(SceneX* owner);
    // Files a reader's swatch into the bin (unplaced); a swatch the bin did not take stays kept here.
    void fileReaderSwatch(QuendBinItem* swatch);
    // Deletes the kept swatches; they no longer touch what they name.
    void dropReaderSwatches();

    // The "begin" handler every manager's keyword table holds.
    static int32_t onBegin(SceneStream& stream, Serializable& object);

    // Writes the library into a new file at path through a temporary file beside it, which takes the path only
    // when everything was written: 0, or -1 with no file left behind (an old file of that path stays).
    [[nodiscard]] int32_t saveLibraryFile(const char* path);
    [[nodiscard]] virtual int32_t saveLibrary(DiskFile& out) = 0;

protected:
    // The keyword table of a kind: a table of its own, holding only the "begin" handler.
    template <class Kind>
    static Registry& kindKeywords() {
        static Registry table(Registry::kDefaultBuckets);
        static const bool made = [] {
            Serializable::registerKeyword(table, "begin", StyleManager::onBegin);
            return true;
        }();
        (void)made;
        return table;
    }

    // The first steps of every load: a new bin and scratch scene, the file read with the manager on top; the
    // swatches the read makes are filed into the new bin. Afterwards the manager's own bin is back and loaded holds
    // the loaded swatches, and the scratch scene stays for the caller (endLoad). 0, or -1 when the file could not be
    // read, which is then cleared away (endLoad).
    [[nodiscard]] int32_t readLibrary(DiskFile& in, std::unique_ptr<StyleBin>& loaded);
    // Writes the manager's blocks over out with library as the stream's base object and, where the kind holds one,
    // its "SceneX" block: 0, or -1 when a block or the file failed.
    [[nodiscard]] int32_t writeLibrary(DiskFile& out, SceneX* library);
    void deleteScratch();
    // The end of every load, read or not: the loaded swatches name members of the scratch scene, so they go first.
    void endLoad(std::unique_ptr<StyleBin>& loaded);
    // The rows in use, below which a library is appended.
    int32_t loadRowOffset();
    // Where a loaded swatch goes: its own cell moved below rowOffset, or unplaced (-1, -1).
    static void loadedCell(const QuendBinItem& saved, int32_t rowOffset, int32_t& row, int32_t& column);
    // The bin cell a dock shows, with the rows scrolled out of sight above it.
    static void dropCell(const SwatchDock& target, int32_t scrollRow, int32_t& row, int32_t& column);

    // Empties the bin and drops the swatches a reader kept.
    void emptyBin();
    // Removes the selected swatches, or every swatch, from the last to the first; the row count is not updated.
    void removeSwatches(bool selectedOnly);
    // Files a copy at the first free cell (place) or unplaced. Answers the copy, or, when the bin refused it, the
    // swatch of the bin that has its name.
    QuendBinItem* fileCopy(std::unique_ptr<QuendBinItem> copy, bool place);
    // Deselects the bin and selects item alone when the bin holds it.
    void selectAlone(QuendBinItem* item);

private:
    // The library scene's block (when the kind holds one), then the placed swatches.
    int32_t writeBlocks(SceneStream& stream, SceneX* library);

    int32_t columns_;
    std::unique_ptr<StyleBin> bin_;
    // The scene a library read fills; it lives until the load has merged it.
    std::unique_ptr<SceneX> scratch_;
    std::vector<std::unique_ptr<QuendBinItem>> readerSwatches_;
    ReadError libraryReadError_;
};

} // namespace qx
