/*
 * Turns meshes into DXF text of 3DFACE entities and such text back into objects. Export cuts a
 * mesh into faces of at most four corners and sends the faces of one section at a time to
 * WriteDxfFaces, with a layer name and a colour. Import walks the code and value lines as a state
 * machine, gathers the faces in one work mesh with their layer's index as the section, and splits
 * that mesh into objects at the end. Both directions use the same colour table and opposite axis
 * swaps, so a change on one side needs its counterpart on the other.
 */
#include "modelio/DxfModelFile.h"

#include "modelio/MeshWeld.h"
#include "modelio/ModelIoCommon.h"
#include "scene/core/Diagnostics.h"
#include "scene/core/NumberText.h"
#include "scene/material/MaterialX.h"
#include "scene/member/FrameValues.h"
#include "scene/member/MappedObject.h"
#include "scene/member/SceneInterface.h"
#include "scene/member/TransformNode.h"
#include "scene/mesh/PolyMesh.h"
#include "scene/mesh/PolygonBuilder.h"
#include "scene/object/ObjectP.h"
#include "scene/platform/WaitCursor.h"
#include "shapes/mesh/MeshConversions.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace qx {

namespace {

constexpr int64_t kPolygonsPerCursorStep = 5000;
constexpr int64_t kCodesPerCursorStep = 5000;

// Corners closer than this are one vertex after an import: the files repeat every corner of every face.
constexpr double kWeldTolerance = 0.001;

// A colour number is a 16-bit integer in the format; anything outside is no colour at all.
constexpr int32_t kLowestColorValue = -32768;
constexpr int32_t kHighestColorValue = 32767;

// Takes the place of the object's name when no face belongs to a section; after
// sanitizeDxfLayerName it stands in the file as Quend_Export.
const char* const kExportLayer = "Quend Export";
// A layer value that is empty names the format's default layer.
const char* const kDefaultLayer = "0";

// Channel values of the colour index's hue rows: row = level 0..4, column = the channel multiplier.
constexpr double kGridColumns[7] = {0, 0.25, 0.5, 0.625, 0.75, 0.875, 1};
constexpr float kGrid[5][7] = {
    {0, 0.247f, 0.498f, 0.624f, 0.749f, 0.875f, 1.0f},  {0, 0.161f, 0.325f, 0.404f, 0.486f, 0.569f, 0.651f},
    {0, 0.122f, 0.247f, 0.31f, 0.373f, 0.435f, 0.498f}, {0, 0.075f, 0.149f, 0.184f, 0.224f, 0.263f, 0.298f},
    {0, 0.035f, 0.075f, 0.09f, 0.11f, 0.129f, 0.149f},
};

// The multiplier has to be one of kGridColumns, as anything else gives 0. The values
// buildColorTable passes are all there: quarters from 0 to 1, and for tints eighths from 0.5 to 1.
float gridValue(int32_t level, double multiplier) {
    for (int32_t c = 0; c < 7; ++c)
        if (std::fabs(kGridColumns[c] - multiplier) < 1e-9) return kGrid[level][c];
    return 0;
}

// Fills the table in three runs that leave no gap: entries 0 to 8 from the fixed list, 9 to 248
// from 24 hues of ten shades each, and 249 to 255 from the greys.
std::array<std::array<float, 3>, 256> buildColorTable() {
    std::array<std::array<float, 3>, 256> t{};
    const float fixed[9][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1},
                               {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 1}};
    for (int32_t i = 0; i < 9; ++i) t[static_cast<size_t>(i)] = {fixed[i][0], fixed[i][1], fixed[i][2]};
    // Colour number 35 is entry 34, so h is 2 and k is 5: f is 0.5, the full colour is (1, 0.5,
    // 0), the tint makes it (1, 0.75, 0.5), and level 2 turns that into (0.498, 0.373, 0.247).
    for (int32_t h = 0; h < 24; ++h) {
        const int32_t sector = h / 4;
        const double f = (h % 4) / 4.0;
        // In each sector one channel is full, one is zero and the third rises or falls with f, so
        // neighbouring hues lie a quarter step apart all the way round.
        const double full[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
        for (int32_t k = 0; k < 10; ++k) {
            const int32_t level = k / 2;
            const bool tint = (k % 2) == 1;
            // Number n sits at entry n - 1, hence the - 1: the first shade of the first hue is
            // number 10 at entry 9, right after the nine fixed colours.
            std::array<float, 3>& e = t[static_cast<size_t>(10 + 10 * h + k - 1)];
            for (int32_t c = 0; c < 3; ++c) {
                const double m = tint ? 0.5 + 0.5 * full[sector][c] : full[sector][c];
                e[static_cast<size_t>(c)] = gridValue(level, m);
            }
        }
    }
    const float greys[7] = {0.196f, 0.329f, 0.463f, 0.6f, 0.733f, 0.867f, 1.0f};
    for (int32_t i = 0; i < 7; ++i) t[static_cast<size_t>(249 + i)] = {greys[i], greys[i], greys[i]};
    return t;
}

// The code may be padded with blanks, because the reader strips them in front of a code. Keywords
// such as ENTITIES must be passed without any, because the reader compares them exactly.
void putPair(ModelTextWriter& file, const char* code, std::string_view value, std::string_view lineEnd) {
    file.put(code);
    file.put(lineEnd);
    file.put(value);
    file.put(lineEnd);
}

// The tens digit of a code names the axis and the last digit the corner. A first corner at (1, 2,
// 3) goes out as 1 under code 10, -3 under 20 and 2 under 30, and readDxfText turns that back into
// (1, 2, 3).
void putCorner(ModelTextWriter& file, int32_t corner, const Vector3& p, std::string_view lineEnd) {
    // The scene's y axis (up) is the file's z axis.
    const double values[3] = {p.x, -p.z, p.y};
    const char* const codes[3][4] = {{"10", "11", "12", "13"}, {"20", "21", "22", "23"}, {"30", "31", "32", "33"}};
    for (int32_t a = 0; a < 3; ++a) {
        file.put(codes[a][corner]);
        file.put(lineEnd);
        file.putFixed(values[a]);
        file.put(lineEnd);
    }
}

// Frame and section are counted from 0 here and from 1 in the name: frame 2, section 0 of a
// cycling object "Box" gives "Box-Frm3-Sec 1". The blank is replaced later, in WriteDxfFaces.
std::string layerName(const char* objectName, bool layerCycling, int32_t frame, int32_t section) {
    std::string name = section < 0 ? kExportLayer : objectName;
    if (layerCycling) name += "-Frm" + std::to_string(frame + 1);
    if (section >= 0) name += "-Sec " + std::to_string(section + 1);
    return name;
}

// A slot without a material gives mid grey. The nearest table entry to 0.5 is the grey 0.463, so
// such faces carry colour number 252.
ColorRGBA slotColor(MappedObject& object, int32_t slot) {
    MaterialX* material = object.material(slot);
    return material != nullptr ? material->diffuse() : ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
}

std::string_view skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return text.substr(i);
}

// The pairs of a DXF text: a code line and a value line each. Lines end at CR LF, LF or CR; a value line may be
// empty and is still one line, so a pair never swallows the line after it.
class PairReader {
public:
    // Only a view is kept, so the text has to outlive the reader and the lines it hands out.
    explicit PairReader(std::string_view text) : text_(text) {}

    // Gives the next line without its ending, and false once the text is used up. A last line with
    // no ending still counts, so "8", an empty line and "62" come out as three lines.
    bool nextLine(std::string_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        line = text_.substr(start, pos_ - start);
        if (pos_ < text_.size()) {
            // CR LF has to pass as one ending. Taken as two, it would put an empty line after each
            // real one, and codes would pair with those instead of with their values.
            if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
            ++pos_;
        }
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The colour number of a value line: a plain integer of the format's 16-bit range, blanks around it allowed. Returns
// false, for a value to be passed over, for anything else.
bool readColorValue(std::string_view value, int32_t& number, std::string& text) {
    std::string_view v = skipBlanks(value);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    // Six characters are enough for the longest number in range, -32768.
    if (v.empty() || v.size() > 6) return false;
    int32_t n = 0;
    // The number must use up the whole text: in "5x" parsing stops after one of two characters,
    // and the value is passed over.
    if (parseInt(v.data(), v.size(), n) != v.size()) return false;
    if (n < kLowestColorValue || n > kHighestColorValue) return false;
    // Both results are set only on success. The text keeps the file's own spelling of the number,
    // since it becomes part of the material's name.
    number = n;
    text.assign(v);
    return true;
}

} // namespace

// Built on the first call and kept for the rest of the run; C++ initialises a local static once
// even if several threads arrive together.
const std::array<std::array<float, 3>, 256>& dxfColorTable() {
    static const std::array<std::array<float, 3>, 256> table = buildColorTable();
    return table;
}

int32_t NearestAciColor(const ColorRGBA& color) {
    const auto& table = dxfColorTable();
    // Far above 3, the largest squared distance between two colours in 0..1, so the first entry is
    // taken at once. With a NaN component no comparison succeeds and the result is number 1.
    double best = 400000.0;
    int32_t bestIndex = 0;
    for (int32_t i = 0; i < 256; ++i) {
        const auto& e = table[static_cast<size_t>(i)];
        const double dr = color.r - e[0], dg = color.g - e[1], db = color.b - e[2];
        const double d = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the first of equal entries: pure blue stands at entries 4
        // and 8, among others, and is written as number 5.
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return bestIndex + 1;
}

int32_t AciColorToRgb(int32_t number, ColorRGBA& out) {
    if (number < 1 || number > 256) return -1;
    const auto& e = dxfColorTable()[static_cast<size_t>(number - 1)];
    out.r = e[0];
    out.g = e[1];
    out.b = e[2];
    return 0;
}

void sanitizeDxfLayerName(std::string& text) {
    // strchr also finds the terminating zero of its string, so the second test is what keeps a NUL
    // character in the name from being replaced.
    for (char& c : text)
        if (std::strchr(" !.\\/(),", c) != nullptr && c != '\0') c = '_';
}

// Faces of more than four corners are passed over, so the caller cuts the mesh first, as write_dxf
// does with quadrangulateMesh.
void WriteDxfFaces(ModelTextWriter& file, const MeshSink& mesh, int32_t section, std::string layer,
                   const Matrix4& worldMatrix, bool bake, const ColorRGBA& color, std::string_view lineEnd) {
    sanitizeDxfLayerName(layer);
    const std::string colorText = "   " + std::to_string(NearestAciColor(color));
    int32_t corners[4];
    for (int32_t i = 0; i < mesh.polygonCount(); ++i) {
        int32_t kind = 0, s = 0, nV = 0, nT = 0, nN = 0;
        // This call asks only for kind, section and counts. The indices are fetched once the count
        // is known to fit the four places of corners.
        mesh.getPolygon(i, &kind, &s, &nV, nullptr, &nT, nullptr, &nN, nullptr);
        if (kind != kPolygonFace || s != section || (nV != 3 && nV != 4)) continue;
        mesh.getPolygon(i, &kind, &s, &nV, corners, &nT, nullptr, &nN, nullptr);
        // The reader demands twelve coordinates for a face, so a triangle names its third corner
        // twice.
        if (nV == 3) corners[3] = corners[2];
        putPair(file, "0", "3DFACE", lineEnd);
        putPair(file, "  8", layer, lineEnd);
        putPair(file, "62", colorText, lineEnd);
        for (int32_t k = 0; k < 4; ++k) {
            Vector3 p = mesh.getVertex(corners[k]);
            // Without bake the corners stay in the object's own coordinates, and its placement
            // does not reach the file.
            if (bake) p = Matrix4::transformPoint(worldMatrix, p);
            putCorner(file, k, p, lineEnd);
        }
    }
}

// Takes each object, frame by frame, through cutting and section counting into one ENTITIES
// section. An object without a mesh is skipped, but a mesh without faces ends the whole export. An
// empty list still gives a complete file and 0.
int32_t write_dxf(const char* path, PtrArrayOf<MappedObject> list, bool bake, int32_t best, const char* lineEndText) {
    WaitCursor cursor(true);
    ArrowCursorOnExit arrowBack;
    const std::string_view lineEnd = lineEndText ? lineEndText : "";
    ModelTextWriter file(path);
    if (file.open() != 0) {
        diagOut("Cannot open '%s'.\n", path ? path : "");
        return -1;
    }
    putPair(file, "999", "CREATED_BY_BRINMOOR_3D-QUENDRIX", lineEnd);
    putPair(file, "999", "DXF_FILE", lineEnd);
    putPair(file, "  0", "SECTION", lineEnd);
    putPair(file, "  2", "ENTITIES", lineEnd);

    int64_t walked = 0;
    for (int32_t o = 0; o < list.count(); ++o) {
        MappedObject* object = list.at(o);
        if (object == nullptr) continue;
        const bool layerCycling = isLayerCyclingObject(object);
        const int32_t frames = layerCycling ? frameCount() : 1;
        // Declared outside the frame loop, so that it lives across all of this object's calls of
        // setCurrentFrame.
        CurrentFrameGuard frameBack;
        for (int32_t k = 0; k < frames; ++k) {
            // Set before the mesh, the world matrix and the materials are asked for, so that all
            // of them are taken at the same frame.
            if (layerCycling) setCurrentFrame(k);
            MeshSink* mesh = object->getMesh(best, nullptr);
            // An object that builds no mesh (an extruded object without face or style) has nothing to give.
            if (mesh == nullptr) continue;
            PolyMesh scratch;
            quadrangulateMesh(*mesh, scratch, 4);

            const SectionFaceCounts faces = countSectionFaces(scratch);
            for (int32_t i = 0; i < scratch.polygonCount(); ++i)
                if (++walked % kPolygonsPerCursorStep == 0) cursor.step(1);
            // Counting down leaves the lowest section that has faces: with faces in 1 and 4, s0
            // becomes 4 and then 1. It stays -1 when no section has any.
            int32_t s0 = -1;
            for (int32_t s = kSectionCount - 1; s >= 0; --s)
                if (faces.inSection[s] > 0) s0 = s;
            if (s0 < 0 && faces.unsectioned == 0) {
                diagOut("write_dxf: no faces to export in '%s'.\n", object->name());
                file.discard();
                return -1;
            }
            const Matrix4 world = object->worldMatrix();
            // Here the faces have no section and so no slot to take a material from, which is why
            // the colour is a fixed grey.
            if (s0 < 0) {
                WriteDxfFaces(file, scratch, -1, layerName(object->name(), layerCycling, k, -1), world, bake,
                              ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f), lineEnd);
                continue;
            }
            // Every section takes its own slot's material, for imported objects as for extruded ones.
            for (int32_t s = s0; s < kSectionCount; ++s)
                if (faces.inSection[s] > 0)
                    WriteDxfFaces(file, scratch, s, layerName(object->name(), layerCycling, k, s), world, bake,
                                  slotColor(*object, s), lineEnd);
        }
    }
    // The reader depends on this ENDSEC: without it inEntities would still be set at the end of
    // the text, and the file would be refused as kTruncated.
    file.put("0");
    file.put(lineEnd);
    file.put("ENDSEC");
    file.put(lineEnd);
    file.put("   0");
    file.put(lineEnd);
    file.put("EOF");
    file.put(lineEnd);
    if (file.finish() != 0) {
        diagOut("write_dxf: cannot write '%s'.\n", path ? path : "");
        return -1;
    }
    return 0;
}

// For "DXF color 5" an entry "DXF color 5.1" matches, while "DXF color 52" and "DXF color 5." do
// not, since a dot and at least one digit must follow the name.
int32_t indexOfMaterialName(const std::vector<std::string>& table, std::string_view name) {
    for (size_t j = 0; j < table.size(); ++j) {
        const std::string& entry = table[j];
        if (entry.empty()) break;
        if (entry == name) return static_cast<int32_t>(j);
        // The unique variant of the name: name, ".", then digits only.
        if (entry.size() > name.size() + 1 && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '.' &&
            entry.find_first_not_of("0123456789", name.size() + 1) == std::string::npos)
            return static_cast<int32_t>(j);
    }
    return -1;
}

namespace {

// The unique variant's base: "DXF color 5" for "DXF color 5.1"; empty when the name has no ".digits" ending.
std::string_view variantBase(std::string_view entry) {
    const size_t dot = entry.rfind('.');
    if (dot == std::string_view::npos || dot + 1 >= entry.size()) return {};
    if (entry.find_first_not_of("0123456789", dot + 1) != std::string_view::npos) return {};
    return entry.substr(0, dot);
}

} // namespace

// Adds entry i to the lookup structures or takes it out. A name is filed under itself and under
// its variantBase, so "DXF color 5.1" is found by that name and by "DXF color 5", the two matches
// indexOfMaterialName allows. The indices of a key are a sorted set, which puts the lowest one
// first.
void DxfMaterialTable::index(int32_t i, bool add) {
    const std::string& e = entries_[static_cast<size_t>(i)];
    if (e.empty()) {
        if (add)
            empty_.insert(i);
        else
            empty_.erase(i);
        return;
    }
    for (std::string_view key : {std::string_view(e), variantBase(e)}) {
        if (key.empty()) continue;
        if (add) {
            byKey_[std::string(key)].insert(i);
        } else {
            auto it = byKey_.find(std::string(key));
            if (it == byKey_.end()) continue;
            it->second.erase(i);
            if (it->second.empty()) byKey_.erase(it);
        }
    }
}

void DxfMaterialTable::set(int32_t i, const std::string& name) {
    if (i < 0) return;
    // Entries added on the way to i are filed as empty, because find has to stop at such gaps.
    while (size() <= i) {
        entries_.emplace_back();
        index(size() - 1, true);
    }
    // The keys to remove are worked out from the stored name, so this must come before the name is
    // overwritten.
    index(i, false);
    entries_[static_cast<size_t>(i)] = name;
    index(i, true);
}

// Gives the lowest matching index, but only if no empty entry lies before it. After set(2, name)
// on a new table, entries 0 and 1 are empty and find(name) gives -1, just as the scan would stop
// at entry 0.
int32_t DxfMaterialTable::find(std::string_view name) const {
    auto it = byKey_.find(std::string(name));
    if (it == byKey_.end() || it->second.empty()) return -1;
    const int32_t j = *it->second.begin();
    // The scan stops at the first empty entry.
    const int32_t firstEmpty = empty_.empty() ? size() : *empty_.begin();
    return j < firstEmpty ? j : -1;
}

ReadError read_dxf(const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    return readModelTextFile(path, root, created, readDxfText);
}

// No object is made until the loop and the two checks after it have passed; up to then the faces
// exist only in the work mesh.
ReadError readDxfText(std::string_view text, const char* path, TransformNode* root, PtrArrayOf<ObjectP>& created) {
    if (root == nullptr || root->owner() == nullptr) return noSceneToReadInto(path);
    const char* shown = path != nullptr ? path : "";
    WaitCursor cursor(true);
    ArrowCursorOnExit arrowBack;
    SceneInterface& scene = *root->owner();

    // The flag pending marks a face whose corners are held but not yet added, and remaining counts
    // its coordinate codes still to come, from 12 down. The flag inFace is off inside other
    // entities, so their layers, colours and coordinates are ignored.
    bool inSection = false, inEntities = false, inFace = false, pending = false;
    int32_t remaining = 0, currentLayer = 0, nonFinite = 0;
    Vector3 corners[4];
    std::vector<std::string> layers;
    std::unordered_map<std::string, int32_t> layerIndex;
    DxfMaterialTable materials;
    PolyMesh work;
    PolygonBuilder builder = PolygonBuilder::initFaces(&work);

    // Runs only when the next 3DFACE or ENDSEC arrives, because a face's layer code may follow its
    // corners. The layer index is stored as the polygon's section, by which polygonsBySection
    // sorts later.
    auto addFace = [&]() {
        builder.reset();
        builder.setSection(currentLayer);
        for (const Vector3& c : corners) builder.addVertexIndex(work.addVertex(c));
        builder.flush();
        pending = false;
    };

    PairReader reader(text);
    std::string_view codeLine, value;
    int64_t codes = 0;
    std::string colorText;
    while (reader.nextLine(codeLine)) {
        if (++codes % kCodesPerCursorStep == 0) cursor.step(1);
        int32_t code = 0;
        std::string_view c = skipBlanks(codeLine);
        parseInt(c.data(), c.size(), code);
        // A code on the last line of the text has no value line and gets an empty value.
        if (!reader.nextLine(value)) value = std::string_view();

        if (code == 0) {
            if (!inSection) {
                if (value == "SECTION") inSection = true;
            } else if (value == "ENDSEC") {
                if (pending && remaining == 0) addFace();
                inSection = inEntities = inFace = false;
            } else if (inEntities) {
                if (value == "3DFACE") {
                    // A thirteenth coordinate takes remaining below zero, so a face with too many
                    // is refused like one with too few.
                    if (remaining != 0)
                        return ReadError::format(ReadCode::kDamaged,
                                                 "%s: a 3DFACE begins before the last one had all its corners.", shown);
                    if (pending) addFace();
                    for (Vector3& corner : corners) corner = Vector3(0, 0, 0);
                    pending = true;
                    remaining = 12;
                    inFace = true;
                } else {
                    inFace = false;
                }
            }
        } else if (code == 2) {
            if (inSection && value == "ENTITIES") inEntities = true;
        } else if (code == 8) {
            if (!(inEntities && inFace)) continue;
            std::string name(value.empty() ? std::string_view(kDefaultLayer) : value);
            auto found = layerIndex.find(name);
            // Layers are numbered in order of first appearance. The same number serves as polygon
            // section, as index into the materials and as the order of the created objects.
            if (found == layerIndex.end()) {
                found = layerIndex.emplace(name, static_cast<int32_t>(layers.size())).first;
                layers.push_back(name);
            }
            currentLayer = found->second;
        } else if ((code >= 10 && code <= 13) || (code >= 20 && code <= 23) || (code >= 30 && code <= 33)) {
            if (!(inEntities && inFace)) continue;
            double v = 0;
            std::string_view t = skipBlanks(value);
            parseDouble(t.data(), std::min<size_t>(t.size(), 255), v);
            if (!std::isfinite(v)) {
                v = 0;
                ++nonFinite;
            }
            // Code 23 belongs to corner 3 and holds the file's y, which becomes -z here: the
            // inverse of putCorner.
            Vector3& corner = corners[code % 10];
            if (code < 20)
                corner.x = v;
            else if (code < 30)
                corner.z = -v;
            else
                corner.y = v;
            --remaining;
        } else if (code == 62) {
            if (!(inEntities && inFace)) continue;
            int32_t number = 0;
            if (!readColorValue(value, number, colorText)) continue;
            ColorRGBA color(0, 0, 0, 0);
            (void)AciColorToRgb(number, color); // a number outside the table keeps the black it starts as
            const std::string name = "DXF color " + colorText;
            // The colour goes to the layer named last, so the last colour met for a layer holds
            // for its whole object.
            const int32_t j = materials.find(name);
            if (j >= 0) {
                // A copy is needed, because set may grow the table and move the string that
                // entry(j) refers to.
                const std::string found = materials.entry(j);
                materials.set(currentLayer, found);
            } else {
                const std::string unique = importedMemberName(scene, name);
                auto* material = new MaterialX(&scene, unique.c_str());
                material->setDiffuse(color);
                materials.set(currentLayer, unique);
            }
        }
        // Every other code, 999 comments included, only had its value line read.
    }
    if (nonFinite > 0) diagOut("DXF Import: %d numbers out of range read as 0 !\n", nonFinite);
    // Comes before the section test, so a text cut off in the middle of a face is reported as
    // kDamaged, though inEntities is set then too.
    if (remaining != 0)
        return ReadError::format(ReadCode::kDamaged, "%s: the last 3DFACE lacks some of its corners.", shown);
    if (inEntities)
        return ReadError::format(ReadCode::kTruncated, "%s: the text ends inside the ENTITIES section.", shown);

    const std::vector<std::vector<int32_t>> byLayer = polygonsBySection(work, layers.size());
    PolygonCopier copier(work);
    for (size_t l = 0; l < layers.size(); ++l) {
        if (byLayer[l].empty()) continue; // a layer named by a face that then took another
        ObjectP* object = newImportedObject(*root, layers[l], path, created);
        object->setOrigName(layers[l].c_str());
        PolyMesh scratch;
        copier.copy(byLayer[l], scratch);
        // addFace gave each face four vertices of its own; welding joins them into shared ones as
        // the object's mesh is filled.
        weldMeshHashed(scratch, object->mesh(), kWeldTolerance);
        const int32_t li = static_cast<int32_t>(l);
        // The table reaches only as far as the last layer that had a colour, so the index is
        // checked before the entry is read.
        if (li < materials.size() && !materials.entry(li).empty()) object->setMaterial(0, materials.entry(li).c_str());
        if (dropEmptyImport(object, created)) continue;
        PolyMesh& mesh = object->mesh();
        if (mesh.normalCount() == 0)
            mesh.computeNormals(MappedObject::defaultHardShadingAngle());
        else
            object->setHardShadingAngle(-1.0, true);
        finishImportedObject(*object);
    }
    return ReadError();
}

} // namespace qx
