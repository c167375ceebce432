/*
 * Exercises the FACT model format in both directions: number encoding, index widths, the writer,
 * the reader and a pinned file. The writer tests build objects in a scene, export them through the
 * FactTest fixture and inspect the bytes chunk by chunk at fixed offsets; several then read the
 * same file into a second scene to compare. The reader tests skip the writer: FactBuilder
 * assembles a file in memory and FactReaderTest hands its bytes to the reader, so malformed and
 * unusual input can be made. Two conventions run through the checks: z changes sign between scene
 * and file, and corner indices in the file are 1-based, with 0 for an unused place.
 */
#include "modelio/FactFile.h"

#include "LwoBytes.h"
#include "modelio/IffCursor.h"
#include "scene/core/Diagnostics.h"
#include "scene/doc/SceneX.h"
#include "scene/material/MaterialX.h"
#include "scene/object/ObjectP.h"
#include "tests/modelio/ModelTestSupport.h"
#include "tests/support/EachCase.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qx {
namespace {

using test::Chunk;

// Every chunk of a FACT file, FORMs opened, in file order.
std::vector<Chunk> allChunks(const std::vector<uint8_t>& b) {
    // The result is flat: a FORM is followed directly by its own children, so nesting shows only
    // through the order and the "FORM/" prefix on the id.
    std::vector<Chunk> out;
    IffCursor c(b.data(), b.size());
    // A chunk header takes 8 bytes, four of id and four of size; fewer than that left over cannot
    // start another chunk.
    while (c.remaining() >= 8) {
        Chunk k;
        // The id is copied straight from the buffer at the cursor's position, which does not move
        // the cursor; the skip after it does.
        k.id.assign(reinterpret_cast<const char*>(b.data() + c.position()), 4);
        (void)c.skip(4);
        k.size = c.u32();
        k.data = c.position();
        // A FORM is entered rather than jumped over: only its type is skipped, so the next turn of
        // the loop meets its first child. Its size still counts the four type bytes and its data
        // offset still points at them, unlike a plain chunk, whose data starts with its content.
        if (k.id == "FORM") {
            k.id.assign(reinterpret_cast<const char*>(b.data() + c.position()), 4);
            k.id = "FORM/" + k.id;
            (void)c.skip(4);
            out.push_back(k);
            continue;
        }
        out.push_back(k);
        // A chunk whose size runs past the buffer is still listed, but the walk ends there, so
        // callers may see a last entry whose data is not all present.
        if (!c.skip(k.size)) break;
    }
    return out;
}

// Encodes into the 12-byte form the file uses for extended numbers and wraps it in a vector, so
// that whole encodings can be compared with one EXPECT_EQ.
std::vector<uint8_t> extendedBytes(double v) {
    uint8_t b[12];
    DoubleToExtended(v, b);
    return std::vector<uint8_t>(b, b + 12);
}

TEST(FactExtended, ValuesGoThereAndBack) {
    // The list reaches the ends of the double range: the largest finite value, the smallest normal
    // one and the smallest subnormal. 0.1 has no exact binary form and so uses the full mantissa.
    const double values[] = {
        0.0, -0.0,       1.0, -2.5, 1e-300, 1e300, DBL_MAX, 4.9406564584124654e-324, 2.2250738585072014e-308,
        0.1, -123456.789};
    for (double v : values) {
        const std::vector<uint8_t> b = extendedBytes(v);
        const double back = ExtendedToDouble(b.data());
        EXPECT_EQ(back, v) << v;
        // 0.0 and -0.0 compare equal, so the comparison above would not notice a lost sign; the
        // sign bit has to be checked separately.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
}

TEST(FactExtended, Bytes) {
    struct Case {
        double value;
        std::vector<uint8_t> bytes;
    };
    // Two bytes hold sign and exponent (bias 16383), two are padding and eight hold the mantissa
    // with its leading 1 stored. For -2.5 = -1.25 x 2^1 the exponent is 16383 + 1 = 0x4000, with
    // the sign bit 0xC000, and 1.25 as a mantissa is binary 1.01, which gives the byte 0xA0.
    const Case cases[] = {
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0, {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.0, {0x3F, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {-2.5, {0xC0, 0x00, 0, 0, 0xA0, 0, 0, 0, 0, 0, 0, 0}},
        // Beyond any exponent the format holds: the largest exponent and no mantissa.
        {HUGE_VAL, {0x7F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-HUGE_VAL, {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // The smallest double: 2^-1074 = 0.5 x 2^-1073, stored exponent 16382 - 1073.
        {4.9406564584124654e-324, {0x3B, 0xCD, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(extendedBytes(c.value), c.bytes) << c.value;
    // Reading: the largest exponent is infinity with its sign, whatever the mantissa; an extended subnormal (exponent
    // 0) is far below any double and reads as zero; the pad bytes are ignored.
    const uint8_t inf[12] = {0xFF, 0xFF, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ExtendedToDouble(inf), -HUGE_VAL);
    const uint8_t tiny[12] = {0x00, 0x00, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(ExtendedToDouble(tiny), 0.0);
    const uint8_t padded[12] = {0x3F, 0xFF, 0x12, 0x34, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ExtendedToDouble(padded), 1.0);
}

// Indices are 1-based, so the largest index equals the number of corners. 255 corners still fit
// one byte, whereas 256 need the value 256 and hence two; the same step comes again between 65535
// and 65536. There is no three-byte width, so 16777216 takes four as well.
TEST(FactIndexWidth, OneRuleForBothSides) {
    EXPECT_EQ(factIndexWidth(255), 1);
    EXPECT_EQ(factIndexWidth(256), 2);
    EXPECT_EQ(factIndexWidth(65535), 2);
    EXPECT_EQ(factIndexWidth(65536), 4);
    EXPECT_EQ(factIndexWidth(16777216), 4);
}

// Adds to the export fixture a write and a read of the same path, plus a lookup of chunks by id. A
// test writes first, then takes the bytes or reads the file back.
class FactTest : public test::BinaryExportTest {
protected:
    FactTest() : BinaryExportTest("fact-", "out.fac") {}

    // Groups appear in the file in the order of the given objects, which the tests rely on when
    // they index chunks. The result is 0 on success and -1 when an object has no face to export.
    int32_t write(std::vector<ObjectP*> objects) {
        PtrArrayOf<MappedObject> list;
        for (ObjectP* o : objects) list.push(o);
        return write_fact(path.c_str(), list, true);
    }
    // Walks the whole file again on each call and keeps file order, so entry i of a chunk that
    // each group carries belongs to group i. A chunk that not all groups have, such as GATR, is
    // counted separately. The result is empty if the id does not occur; a test that takes [0]
    // needs the chunk to be there.
    std::vector<Chunk> chunks(const std::vector<uint8_t>& b, const std::string& id) {
        std::vector<Chunk> out;
        for (const Chunk& c : allChunks(b))
            if (c.id == id) out.push_back(c);
        return out;
    }
    ReadError readBack(SceneX& into, PtrArrayOf<ObjectP>& made) {
        return read_fact(path.c_str(), into.rootGroup(), made);
    }

    // count triangles of distinct vertices in section 0.
    ObjectP* triangles(const char* name, int32_t count) {
        auto* o = new ObjectP(&scene, name);
        for (int32_t t = 0; t < count; ++t) {
            int32_t v[3];
            // Triangle t has the corners (t,0,0), (t,1,0) and (t,2,1). No two triangles share a
            // vertex, so n triangles give exactly 3n distinct corners, and the x of a vertex tells
            // which triangle it came from.
            for (int32_t k = 0; k < 3; ++k) v[k] = o->mesh().addVertex(Vector3(t, k, k == 2 ? 1 : 0));
            o->mesh().addPolygon(kPolygonFace, 0, 3, v, 0, nullptr, 0, nullptr);
        }
        return o;
    }
};

// Pins the chunk order, the sizes and the fixed fields of the smallest useful export, one cube in
// one section.
TEST_F(FactTest, FileAndGroupLayout) {
    ASSERT_EQ(write({cube("box", false)}), 0);
    const std::vector<uint8_t> b = bytes();
    IffCursor c(b.data(), b.size());
    EXPECT_EQ(c.u32(), iffId("FORM"));
    // A chunk's size leaves out its own 8-byte header, so the outer FORM counts the file less 8.
    EXPECT_EQ(c.u32(), b.size() - 8);
    std::vector<std::string> order;
    for (const Chunk& k : allChunks(b)) order.push_back(k.id + ":" + std::to_string(k.size));
    // Six quads of 10 bytes: two leading bytes, four of colour and four one-byte indices, since 8
    // corners fit the narrowest width.
    const std::string elemSize = std::to_string(6 * 10);
    // The nested sizes add up. FHDR holds its type and one 8-byte chunk with header: 4 + 8 + 8 =
    // 20. GHDR holds 4 + (8 + 858) + (8 + 522) + (8 + 144) = 1552. Ahead of the content of GRUP
    // stand 12 bytes of outer header and type, 28 of FHDR and 8 of its own header, 48 in all, so
    // it must reach the end of the file.
    EXPECT_EQ(order,
              (std::vector<std::string>{"FORM/3DFL:" + std::to_string(b.size() - 8), "FORM/FHDR:20", "TVER:8",
                                        "FORM/GRUP:" + std::to_string(b.size() - 48), "FORM/GHDR:1552", "GINF:858",
                                        "GLNK:522", "GSTR:144", "CORD:96", "NVRT:96", "TVRT:96", "ELEM:" + elemSize}));
    const Chunk tver = chunks(b, "TVER")[0];
    EXPECT_EQ(
        std::vector<uint8_t>(b.begin() + static_cast<long>(tver.data), b.begin() + static_cast<long>(tver.data) + 8),
        (std::vector<uint8_t>{0, 0, 0, 0, 0xB6, 0x63, 0xF2, 0x2F}));
    // GINF: counts, box (z mirrored), flags, name.
    IffCursor ginf(b.data() + chunks(b, "GINF")[0].data, 858);
    EXPECT_EQ(ginf.u32(), 8u);
    EXPECT_EQ(ginf.u32(), 6u);
    EXPECT_EQ(ginf.u32(), 0u);
    // The minimum corner comes first, then the maximum. The cube spans z from 0 to 1; the sign
    // change turns that into -1 to 0, so the two z bounds must also trade places to stay in order.
    for (float e : {0.0f, 0.0f, -1.0f, 1.0f, 1.0f, 0.0f}) EXPECT_FLOAT_EQ(ginf.f32(), e);
    EXPECT_EQ(ginf.u32(), 0x24600007u);
    EXPECT_EQ(ginf.u8(), 13);
    std::string name;
    // The name field is a length byte and 31 bytes filled up with zeros, whatever the length: 13
    // characters leave 18 zeros.
    for (int i = 0; i < 31; ++i) name.push_back(static_cast<char>(ginf.u8()));
    EXPECT_EQ(name, std::string("box-Section 1") + std::string(18, '\0'));
    // A grey group: no GATR, element colour bytes FF 7F 7F 7F.
    IffCursor elem(b.data() + chunks(b, "ELEM")[0].data, 60);
    EXPECT_EQ(elem.u16(), 0);
    EXPECT_EQ(elem.u32(), 0xFF7F7F7Fu);
}

TEST_F(FactTest, CubeCorners) {
    // Shared corners: 8. One normal per face: every corner distinct, 24.
    for (bool normals : {false, true}) {
        SceneX local;
        (void)local;
        ObjectP* o = cube(normals ? "n" : "p", normals);
        ASSERT_EQ(write({o}), 0);
        const std::vector<uint8_t> b = bytes();
        // Without normals, faces that meet at a vertex share one corner, 8 x 12 = 96 bytes. With
        // one normal per face the three faces at a vertex need a corner each, 24 x 12 = 288 bytes.
        // Either way the index fits one byte, so the elements keep their size.
        EXPECT_EQ(chunks(b, "CORD")[0].size, (normals ? 24u : 8u) * 12u);
        EXPECT_EQ(chunks(b, "ELEM")[0].size, 60u) << "six quads of 10 bytes";
    }
}

TEST_F(FactTest, PolygonsBecomeQuadsAndATriangle) {
    struct Case {
        int32_t corners;
        std::vector<std::vector<uint8_t>> elements; // 1-based distinct corners
    };
    // A polygon is cut as a fan from its first corner, two further edges at a time. Five corners
    // give the quad 1 2 3 4 and the rest 1 4 5, closed with 0 as a triangle; six come out as two
    // quads. The corners carry neither normals nor texture, so the numbering follows the vertices.
    const Case cases[] = {
        {5, {{1, 2, 3, 4}, {1, 4, 5, 0}}},
        {6, {{1, 2, 3, 4}, {1, 4, 5, 6}}},
        {3, {{1, 2, 3, 0}}},
    };
    for (const Case& c : cases) {
        auto* o = new ObjectP(&scene, "poly");
        std::vector<int32_t> v;
        for (int32_t i = 0; i < c.corners; ++i) {
            const double a = 2 * M_PI * i / c.corners;
            v.push_back(o->mesh().addVertex(Vector3(std::cos(a), std::sin(a), 0)));
        }
        o->mesh().addPolygon(kPolygonFace, 0, c.corners, v.data(), 0, nullptr, 0, nullptr);
        ASSERT_EQ(write({o}), 0);
        const std::vector<uint8_t> b = bytes();
        const Chunk elem = chunks(b, "ELEM")[0];
        ASSERT_EQ(elem.size, 10u * c.elements.size()) << c.corners;
        for (size_t e = 0; e < c.elements.size(); ++e) {
            // The four indices follow two bytes and a four-byte colour, hence the 6 into each
            // 10-byte element.
            const size_t at = elem.data + 10 * e + 6;
            EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4),
                      c.elements[e])
                << c.corners << " element " << e;
        }
        delete o;
    }
}

// The export splits an object into one group per used section. Here that gives four groups: one
// for the cube and three for the second object, whose sections 0, 2 and 4 are named 1, 3 and 5.
TEST_F(FactTest, MaterialsNamesAndSections) {
    auto* red = new MaterialX(&scene, "red");
    red->setDiffuse(ColorRGBA(1.0f, 0.0f, 0.5f, 1.0f));
    red->setTransparency(0.25);
    // The 40 characters alone overrun the 31 that the name field keeps, so the "-Section 1" ending
    // is cut off entirely, and the object read back is named with 31 characters and no section.
    ObjectP* o = cube(std::string(40, 'x').c_str(), false);
    // Move two faces into section 2 with a material, leave the rest in section 0 without one.
    auto* two = new ObjectP(&scene, "two");
    for (int32_t i = 0; i < 3; ++i) two->mesh().addVertex(Vector3(i, i * i, 0));
    const int32_t tri[3] = {0, 1, 2};
    two->mesh().addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 0, nullptr);
    two->mesh().addPolygon(kPolygonFace, 2, 3, tri, 0, nullptr, 0, nullptr);
    two->mesh().addPolygon(kPolygonFace, 4, 3, tri, 0, nullptr, 0, nullptr);
    two->setMaterial(2, "red");
    ASSERT_EQ(write({o, two}), 0);
    const std::vector<uint8_t> b = bytes();
    const std::vector<Chunk> ginf = chunks(b, "GINF");
    ASSERT_EQ(ginf.size(), 4u);
    EXPECT_EQ(b[ginf[0].data + 40], 31) << "a 40-character name keeps 31";
    // The child count lies 846 bytes into GINF: 40 of counts, box and flags, 32 of name, 6 more,
    // then four matrices of 16 numbers at 12 bytes each, 768.
    auto children = [&](const Chunk& k) {
        IffCursor c(b.data() + k.data + 846, 4);
        return c.u32();
    };
    // The first group of an object is the parent of its other sections: the group of section 0
    // counts two children, those of sections 2 and 4 none. The single-section cube is not part of
    // this tree.
    EXPECT_EQ(children(ginf[1]), 2u);
    EXPECT_EQ(children(ginf[2]), 0u);
    EXPECT_EQ(children(ginf[3]), 0u);
    const std::vector<Chunk> gatr = chunks(b, "GATR");
    ASSERT_EQ(gatr.size(), 1u) << "only the section with a material";
    EXPECT_EQ(gatr[0].size, 58u);
    IffCursor a(b.data() + gatr[0].data, 58);
    EXPECT_EQ(a.u16(), 10);
    // Read as alpha, red, green, blue. The blue of 0.5 becomes 0.5 x 255 = 127.5, cut down to 127
    // = 0x7F, which is why the value read back is compared with 127/255 and not with 0.5.
    EXPECT_EQ(a.u32(), 0xFFFF007Fu);

    SceneX other;
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(readBack(other, made).ok());
    ASSERT_EQ(made.count(), 4);
    EXPECT_EQ(std::string(made.at(0)->name()), std::string(31, 'x'));
    EXPECT_STREQ(made.at(1)->name(), "two-Section 1");
    EXPECT_STREQ(made.at(2)->name(), "two-Section 3");
    EXPECT_STREQ(made.at(3)->name(), "two-Section 5");
    // Each group comes back as an object of its own, so the material that was on section 2 is now
    // on section 0 of the third object.
    MaterialX* m = made.at(2)->material(0);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name(), "two-Section 3 Material");
    EXPECT_NEAR(m->diffuse().b, 127.0 / 255.0, 1e-6);
    EXPECT_NEAR(m->transparency(), 0.0, 1e-6) << "colour 3 carries the specular level with alpha 1";
    EXPECT_EQ(made.at(1)->material(0), nullptr);
}

// The scale goes to the first section's transform values (and 1 to its link), and to the further sections' links
// (and 1 to their transform values); the pivot to both links, its negation only to the first.
TEST_F(FactTest, ScaleAndPivotInLinksAndTransformValues) {
    auto* o = new ObjectP(&scene, "scaled");
    for (int32_t i = 0; i < 3; ++i) o->mesh().addVertex(Vector3(i, i * i, 0));
    const int32_t tri[3] = {0, 1, 2};
    o->mesh().addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 0, nullptr);
    o->mesh().addPolygon(kPolygonFace, 3, 3, tri, 0, nullptr, 0, nullptr);
    o->transform().setScale(Vector3(2, 3, 4));
    o->transform().setOrigin(Vector3(0.5, 1.5, 2.5));
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    // Each number takes 12 bytes, so a triple takes 36. In GLNK the pivot lies at 146, its
    // negation right behind it at 182, and the scale at 486 fills the chunk to its end at 522.
    // GSTR is four triples: the scale is the last, at 108.
    auto extended = [&](size_t at) { return ExtendedToDouble(b.data() + at); };
    auto three = [&](size_t at) {
        return std::vector<double>{extended(at), extended(at + 12), extended(at + 24)};
    };
    const std::vector<Chunk> links = chunks(b, "GLNK"), values = chunks(b, "GSTR");
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(values.size(), 2u);
    using V = std::vector<double>;
    EXPECT_EQ(three(links[0].data + 146), (V{0.5, 1.5, -2.5}));
    EXPECT_EQ(three(links[0].data + 182), (V{-0.5, -1.5, 2.5}));
    EXPECT_EQ(three(links[0].data + 486), (V{1, 1, 1}));
    EXPECT_EQ(three(links[1].data + 146), (V{0.5, 1.5, -2.5}));
    EXPECT_EQ(three(links[1].data + 182), (V{0, 0, 0}));
    EXPECT_EQ(three(links[1].data + 486), (V{2, 3, 4}));
    EXPECT_EQ(three(values[0].data + 108), (V{2, 3, 4}));
    EXPECT_EQ(three(values[1].data + 108), (V{1, 1, 1}));
    EXPECT_EQ(three(values[0].data), (V{0.5, 1.5, -2.5}));
}

// The rotation of the transform values is the object's in degrees with x and y negated for the file's mirrored z.
// The angles are read back from the transform's matrix by the transform's own coarse fit, within two degrees.
TEST_F(FactTest, RotationOfTheTransformValuesIsMirrored) {
    // Changing the sign of z reverses a turn about x or y, since both move points through z; a
    // turn about z stays within the x-y plane and keeps its direction. Each case turns about one
    // axis only, so the order of rotations does not enter.
    struct Case {
        Vector3 rotate, written;
    } cases[] = {{{10, 0, 0}, {-10, 0, 0}}, {{0, 20, 0}, {0, -20, 0}}, {{0, 0, 30}, {0, 0, 30}}};
    for (const Case& c : cases) {
        auto* o = new ObjectP(&scene, "turned");
        for (int32_t i = 0; i < 3; ++i) o->mesh().addVertex(Vector3(i, i * i, 0));
        const int32_t tri[3] = {0, 1, 2};
        o->mesh().addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 0, nullptr);
        o->transform().setRotate(c.rotate);
        ASSERT_EQ(write({o}), 0);
        const std::vector<uint8_t> b = bytes();
        const std::vector<Chunk> values = chunks(b, "GSTR");
        ASSERT_EQ(values.size(), 1u);
        // The rotation is the third of the four triples in GSTR, at 2 x 36 = 72, with 12 bytes per
        // axis.
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(ExtendedToDouble(b.data() + values[0].data + 72 + 12 * k), (&c.written.x)[k], 2.0)
                << c.rotate.x << " " << c.rotate.y << " " << c.rotate.z << " axis " << k;
        delete o;
    }
}

// A colour component above 1 is written as full (0xFF) rather than wrapping in its byte; below 0 as 0.
TEST_F(FactTest, ColourComponentsOutsideTheRangeAreHeld) {
    auto* bright = new MaterialX(&scene, "bright");
    bright->setDiffuse(ColorRGBA(1.5f, -0.5f, 0.5f, 1.0f));
    auto* o = new ObjectP(&scene, "lit");
    for (int32_t i = 0; i < 3; ++i) o->mesh().addVertex(Vector3(i, i * i, 0));
    const int32_t tri[3] = {0, 1, 2};
    o->mesh().addPolygon(kPolygonFace, 0, 3, tri, 0, nullptr, 0, nullptr);
    o->setMaterial(0, "bright");
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();
    const std::vector<Chunk> gatr = chunks(b, "GATR"), elem = chunks(b, "ELEM");
    ASSERT_EQ(gatr.size(), 1u);
    ASSERT_EQ(elem.size(), 1u);
    // Both colours stand behind a two-byte field, in the group's attributes as in each element, so
    // both cursors start 2 bytes in.
    IffCursor a(b.data() + gatr[0].data + 2, 4);
    EXPECT_EQ(a.u32(), 0xFFFF007Fu) << "alpha, red held to 1, green held to 0, blue";
    IffCursor e(b.data() + elem[0].data + 2, 4);
    EXPECT_EQ(e.u32(), 0xFFFF007Fu) << "the element colour alike";
}

// Writes and reads with a move and a turn in place. The sign of z is changed on the way out and
// again on the way in, so the world matrices and the mesh's own coordinates must both come out as
// they were.
TEST_F(FactTest, RoundTripKeepsPlacesOrderAndNormals) {
    ObjectP* o = cube("box", true);
    o->transform().setTranslate(Vector3(1, 2, 3));
    o->transform().setRotate(Vector3(0, 30, 0));
    ASSERT_EQ(write({o}), 0);
    SceneX other;
    new ObjectP(&other, "box-Section 1"); // taken: the import makes its own name
    PtrArrayOf<ObjectP> made;
    ASSERT_TRUE(readBack(other, made).ok());
    ASSERT_EQ(made.count(), 1);
    ObjectP* back = made.at(0);
    EXPECT_STREQ(back->name(), "box-Section 1.1");
    EXPECT_DOUBLE_EQ(back->hardShadingAngle(), -1.0) << "the file's normals are kept";
    const Matrix4 a = o->worldMatrix(), b = back->worldMatrix();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-9) << i << j;
    // The file holds distinct corners, so the mesh read back has one vertex and one normal for
    // each of the 24, however the source shared its vertices. Indices therefore cannot be compared
    // between the two meshes, only the positions and normals they lead to.
    ASSERT_EQ(back->mesh().vertexCount(), 24);
    ASSERT_EQ(back->mesh().normalCount(), 24);
    ASSERT_EQ(back->mesh().polygonCount(), 6);
    // Every corner of every face at the same place with the same normal as before.
    for (int32_t f = 0; f < 6; ++f) {
        const PolyMesh::Polygon &p = back->mesh().polygon(f), &q = o->mesh().polygon(f);
        ASSERT_EQ(p.count(), 4);
        // Must hold before the loop below, which indexes the list directly.
        ASSERT_NE(p.normalList(), nullptr);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(back->mesh().getVertex(p.vertexList()[k]), o->mesh().getVertex(q.vertexList()[k])) << f << k;
            const Vector3 n = back->mesh().getNormal(p.normalList()[k]), m = o->mesh().getNormal(q.normalList()[k]);
            EXPECT_NEAR(n.x, m.x, 1e-6);
            EXPECT_NEAR(n.z, m.z, 1e-6);
        }
    }
}

TEST_F(FactTest, IndexWidthsRoundTripAtBothBoundaries) {
    struct Case {
        int32_t triangles;
        int32_t extra; // single corners added by a last, separate triangle sharing two
        uint32_t width;
    };
    // 85 triangles = 255 corners; 86 = 258. 21845 = 65535; 21846 = 65538.
    const Case cases[] = {{85, 0, 1}, {86, 0, 2}, {21845, 0, 2}, {21846, 0, 4}};
    for (const Case& c : cases) {
        ObjectP* o = triangles("t", c.triangles);
        ASSERT_EQ(write({o}), 0);
        const std::vector<uint8_t> b = bytes();
        // An element is 6 fixed bytes and four indices of the chosen width: 10, 14 or 22 bytes.
        EXPECT_EQ(chunks(b, "ELEM")[0].size, static_cast<uint32_t>(c.triangles) * (6 + 4 * c.width)) << c.triangles;
        SceneX other;
        PtrArrayOf<ObjectP> made;
        ASSERT_TRUE(readBack(other, made).ok());
        ASSERT_EQ(made.count(), 1);
        const PolyMesh& mesh = made.at(0)->mesh();
        ASSERT_EQ(mesh.polygonCount(), c.triangles);
        const PolyMesh::Polygon& last = mesh.polygon(c.triangles - 1);
        // The last corner has the highest index and would show a width that is too narrow: 65538
        // stored in two bytes would come back as 2. Its x, the triangle's number, proves that the
        // right vertex was found.
        EXPECT_EQ(mesh.getVertex(last.vertexList()[2]), Vector3(c.triangles - 1, 2, 1)) << c.triangles;
        delete o;
    }
}

// One object without faces refuses the whole export, even with a good cube ahead of it in the
// list.
TEST_F(FactTest, AnObjectWithoutFacesLeavesNoFile) {
    auto* lines = new ObjectP(&scene, "lines");
    lines->mesh().addVertex(Vector3(0, 0, 0));
    lines->mesh().addVertex(Vector3(1, 0, 0));
    const int32_t seg[2] = {0, 1};
    lines->mesh().addPolygon(kPolygonLine, 0, 2, seg, 0, nullptr, 0, nullptr);
    // The capture has to exist before the export runs, as the message is issued during the call.
    DiagnosticsCapture capture;
    EXPECT_EQ(write({cube("c", false), lines}), -1);
    EXPECT_EQ(capture.text(), "write_fact: no geometry to export!\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A mesh's index lists are not trusted to stay inside its tables. A corner naming a texture coordinate or a normal
// past the end is written as one without (no entry is read for it, and it shares its distinct corner with another
// bare corner of that vertex); a face naming a vertex past the end has no position to write and is left out whole.
TEST_F(FactTest, IndicesPastTheMeshTablesAreWrittenAsNone) {
    auto* o = new ObjectP(&scene, "odd");
    PolyMesh& mesh = o->mesh();
    for (const Vector3& p : {Vector3(0, 0, 1), Vector3(1, 0, 2), Vector3(1, 1, 3), Vector3(0, 1, 4)}) mesh.addVertex(p);
    mesh.addUV(Vector3(0.25, 0.5, 0));
    mesh.addUV(Vector3(0.75, 0.5, 0));
    mesh.addNormal(Vector3(0, 0, 1));
    // The third corner names texture entry 7 of a table of 2 and normal 9 of a table of 1, while
    // its vertex 2 is valid; further down, the vertex 12 of the last face is past a table of 4.
    const int32_t textured[3] = {0, 1, 2}, uvs[3] = {0, 1, 7}, normals[3] = {0, 0, 9};
    mesh.addPolygon(kPolygonFace, 0, 3, textured, 3, uvs, 3, normals);
    const int32_t bare[3] = {0, 2, 3};
    mesh.addPolygon(kPolygonFace, 0, 3, bare, 0, nullptr, 0, nullptr);
    const int32_t pastTheEnd[3] = {0, 2, 12};
    mesh.addPolygon(kPolygonFace, 0, 3, pastTheEnd, 0, nullptr, 0, nullptr);
    ASSERT_EQ(write({o}), 0);
    const std::vector<uint8_t> b = bytes();

    // Corners {vertex, texture, normal} in key order: {0,-1,-1} {0,0,0} {1,1,0} {2,-1,-1} {3,-1,-1}; the textured
    // face's third corner {2,7,9} is {2,-1,-1}, the bare face's second.
    IffCursor ginf(b.data() + chunks(b, "GINF")[0].data, 8);
    EXPECT_EQ(ginf.u32(), 5u) << "distinct corners";
    EXPECT_EQ(ginf.u32(), 2u) << "faces written";
    auto triples = [&](const char* id) {
        const Chunk c = chunks(b, id)[0];
        IffCursor r(b.data() + c.data, c.size);
        std::vector<Vector3> out;
        for (uint32_t i = 0; i < c.size / 12; ++i) {
            // Three declarations keep the reads in x, y, z order; as arguments of a single call
            // they could be evaluated in any order.
            const float x = r.f32(), y = r.f32(), z = r.f32();
            out.emplace_back(x, y, z);
        }
        return out;
    };
    // Vertex 0 appears twice at the same place, once bare and once with texture and normal,
    // because corners are told apart by all three indices.
    EXPECT_EQ(triples("CORD"), (std::vector<Vector3>{{0, 0, -1}, {0, 0, -1}, {1, 0, -2}, {1, 1, -3}, {0, 1, -4}}));
    const std::vector<Vector3> written = triples("NVRT");
    EXPECT_EQ(written, (std::vector<Vector3>{{0, 0, 0}, {0, 0, -1}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}}));
    // Changing the sign of a zero z would give -0, which still compares equal to 0, so the sign
    // bit is checked. The size is tested first because a failed EXPECT above does not stop the
    // test.
    for (size_t i : {0u, 3u, 4u}) EXPECT_FALSE(i < written.size() && std::signbit(written[i].z)) << "zeros, not -0";
    EXPECT_EQ(triples("TVRT"),
              (std::vector<Vector3>{{0, 0, 0}, {0.25, 0.5, 0}, {0.75, 0.5, 0}, {0, 0, 0}, {0, 0, 0}}));
    // Two triangles of 1-byte indices, 1-based, the fourth 0; nothing of the face past the vertex table.
    const Chunk elem = chunks(b, "ELEM")[0];
    ASSERT_EQ(elem.size, 20u);
    IffCursor e(b.data() + elem.data, elem.size);
    for (const std::vector<uint8_t>& corners : {std::vector<uint8_t>{2, 3, 4, 0}, std::vector<uint8_t>{1, 4, 5, 0}}) {
        EXPECT_EQ(e.u16(), 0);
        EXPECT_EQ(e.u32(), 0xFF7F7F7Fu);
        std::vector<uint8_t> read;
        for (int i = 0; i < 4; ++i) read.push_back(e.u8());
        EXPECT_EQ(read, corners);
    }
}

// ---- hand-built files for the reader

class FactBuilder {
public:
    FactBuilder() {
        form_ = w.beginChunk("FORM");
        w.id("3DFL");
    }
    // Returns the offset that ends the chunk. The tests here do not use it and leave the group
    // open; what follows still belongs to this group until the next one starts.
    size_t group() {
        size_t at = w.beginChunk("FORM");
        w.id("GRUP");
        return at;
    }
    // Writes a full 858-byte GINF with zeros for the counts and the box. The name must have at
    // most 31 characters: the loop stops there, but the length byte takes the full size.
    void info(const std::string& name, uint32_t children) {
        size_t at = w.beginChunk("GINF");
        for (int i = 0; i < 10; ++i) w.u32(0);
        w.u8(static_cast<uint8_t>(name.size()));
        for (size_t i = 0; i < 31; ++i) w.u8(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
        w.u32(0);
        w.u16(0);
        for (int m = 0; m < 4; ++m)
            for (int i = 0; i < 16; ++i) {
                uint8_t e[12];
                // Entries 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so each of the four
                // matrices is the identity and leaves the geometry in place.
                DoubleToExtended(i % 5 == 0 ? 1.0 : 0.0, e);
                w.raw(e, 12);
            }
        w.u32(children);
        w.u32(children);
        w.u32(0);
        w.endChunk(at);
    }
    void cord(const std::vector<float>& xyz) {
        size_t at = w.beginChunk("CORD");
        for (float v : xyz) w.f32(v);
        w.endChunk(at);
    }
    void dcor(const std::vector<double>& xyz) {
        size_t at = w.beginChunk("DCOR");
        for (double v : xyz) {
            // The bits of the double are written as two 32-bit halves, high half first, which
            // gives the big-endian order of the file.
            uint64_t bits;
            std::memcpy(&bits, &v, 8);
            w.u32(static_cast<uint32_t>(bits >> 32));
            w.u32(static_cast<uint32_t>(bits));
        }
        w.endChunk(at);
    }
    void xcor(const std::vector<double>& xyz) {
        size_t at = w.beginChunk("XCOR");
        for (double v : xyz) {
            uint8_t e[12];
            DoubleToExtended(v, e);
            w.raw(e, 12);
        }
        w.endChunk(at);
    }
    void normals(const std::vector<float>& xyz) {
        size_t at = w.beginChunk("NVRT");
        for (float v : xyz) w.f32(v);
        w.endChunk(at);
    }
    // One-byte indices.
    void elements(const std::vector<std::vector<uint8_t>>& list) {
        // Each list needs four entries, with 0 in the unused place. One byte per index matches
        // what the reader expects only while the group has at most 255 corners.
        size_t at = w.beginChunk("ELEM");
        for (const auto& e : list) {
            w.u8(0);
            w.u8(0);
            w.u32(0xFF808080);
            for (uint8_t i : e) w.u8(i);
        }
        w.endChunk(at);
    }
    // Closes the outer FORM, so it is called once, after the last chunk.
    std::vector<uint8_t> finish() {
        w.endChunk(form_);
        return w.bytes();
    }
    IffWriter w;

private:
    // Offset of the outer FORM, kept from the constructor until finish() ends it.
    size_t form_;
};

// Runs the reader on bytes in memory, without a file. Scene and result list last for the whole
// test, so a test that reads more than once uses a list or a scene of its own for the further
// reads.
class FactReaderTest : public ::testing::Test {
protected:
    ReadError read(const std::vector<uint8_t>& b) {
        return readFactBytes(b.data(), b.size(), "t.fac", scene.rootGroup(), created);
    }
    ObjectP* object(int32_t i) { return created.at(i); }
    SceneX scene;
    PtrArrayOf<ObjectP> created;
};

// A unit square at z = 1 in the file, which the reader turns into z = -1.
const std::vector<float> kSquare = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};

TEST_F(FactReaderTest, ElementsOfBothFormsAndBadOnesDropped) {
    FactBuilder b;
    b.group();
    b.info("g", 0);
    b.cord(kSquare);
    // (a,b,c,0) and (0,a,b,c) are both triangles; an index past the corners and a two-corner element are dropped.
    b.elements({{1, 2, 3, 0}, {0, 1, 3, 4}, {1, 2, 9, 0}, {1, 2, 0, 0}});
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 1);
    const PolyMesh& mesh = object(0)->mesh();
    ASSERT_EQ(mesh.polygonCount(), 2);
    EXPECT_EQ(mesh.polygon(1).count(), 3);
    // The element {0, 1, 3, 4} loses its leading 0 and one from each index, which gives the
    // vertices 0, 2 and 3.
    EXPECT_EQ(mesh.polygon(1).vertexList()[0], 0);
    EXPECT_EQ(mesh.polygon(1).vertexList()[2], 3);
    EXPECT_EQ(mesh.getVertex(2), Vector3(1, 1, -1));
    EXPECT_STREQ(object(0)->name(), "g");
}

TEST_F(FactReaderTest, FewerNormalsThanVerticesAreComputed) {
    FactBuilder b;
    b.group();
    b.info("g", 0);
    b.cord(kSquare);
    // Two normals for four vertices. Such a partial list is not used; the default shading angle,
    // instead of the -1 that marks kept normals, shows that they were computed.
    b.normals({0, 0, 1, 0, 0, 1});
    b.elements({{1, 2, 3, 4}});
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 1);
    EXPECT_DOUBLE_EQ(object(0)->hardShadingAngle(), MappedObject::defaultHardShadingAngle());
    ASSERT_NE(object(0)->mesh().polygon(0).normalList(), nullptr) << "normals computed for the face";
}

TEST_F(FactReaderTest, ChunksBeforeTheFirstGroupGoToTheDefaultObject) {
    FactBuilder b;
    b.cord(kSquare);
    b.elements({{1, 2, 3, 4}});
    b.group();
    b.info("g", 0);
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 2) << "an empty group stays";
    EXPECT_STREQ(object(0)->name(), "FACT default");
    EXPECT_EQ(object(0)->mesh().polygonCount(), 1);
    EXPECT_EQ(object(1)->mesh().polygonCount(), 0);

    // Without geometry before the group the default object goes.
    FactBuilder c;
    c.group();
    c.info("", 0);
    c.cord(kSquare);
    c.elements({{1, 2, 3, 4}});
    PtrArrayOf<ObjectP> more;
    // The vector returned by finish() is a temporary; it lives until the end of the full
    // expression and so outlasts the read.
    ASSERT_TRUE(readFactBytes(c.finish().data(), c.w.size(), "t", scene.rootGroup(), more).ok());
    ASSERT_EQ(more.count(), 1);
    EXPECT_STREQ(more.at(0)->name(), "FACT group1");
}

// Group information before the first group counts the default group's children; when they run out, later groups
// still nest under the default group (found by fuzzing: the group stack was emptied and read below its start).
TEST_F(FactReaderTest, GroupsAfterTheDefaultGroupsCountRunsOut) {
    struct Case {
        uint32_t defaultChildren;
        int32_t groups;
    } cases[] = {{0, 1}, {0, 3}, {1, 3}};
    test::eachCase(cases, [&](const Case& c) {
        FactBuilder b;
        b.info("", c.defaultChildren);
        b.cord(kSquare);
        b.elements({{1, 2, 3, 4}});
        // No group announces children of its own. With {1, 3} the default group expects one child
        // and gets three, so the second and third arrive after its count is spent; all four
        // objects must still be made, each with its own face.
        for (int32_t g = 0; g < c.groups; ++g) {
            b.group();
            b.info("g", 0);
            b.cord(kSquare);
            b.elements({{1, 2, 3, 4}});
        }
        SceneX local;
        PtrArrayOf<ObjectP> made;
        const std::vector<uint8_t> bytes = b.finish();
        ASSERT_TRUE(readFactBytes(bytes.data(), bytes.size(), "t", local.rootGroup(), made).ok());
        ASSERT_EQ(made.count(), 1 + c.groups);
        for (int32_t i = 0; i < made.count(); ++i) EXPECT_EQ(made.at(i)->mesh().polygonCount(), 1) << i;
    });
}

TEST_F(FactReaderTest, EveryCoordinateFormIsMirroredAlike) {
    FactBuilder b;
    b.group();
    b.info("cord", 0);
    // The last z is 10 because with 9 the three points would lie on one line and make no real
    // triangle. DCOR and XCOR carry the same numbers in 8 and 12 bytes each instead of 4.
    b.cord({1, 2, 3, 4, 5, 6, 7, 8, 10});
    b.elements({{1, 2, 3, 0}});
    b.group();
    b.info("dcor", 0);
    b.dcor({1, 2, 3, 4, 5, 6, 7, 8, 10});
    b.elements({{1, 2, 3, 0}});
    b.group();
    b.info("xcor", 0);
    b.xcor({1, 2, 3, 4, 5, 6, 7, 8, 10});
    b.elements({{1, 2, 3, 0}});
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(object(i)->mesh().vertexCount(), 3) << i;
        EXPECT_EQ(object(i)->mesh().getVertex(2), Vector3(7, 8, -10)) << object(i)->name();
        EXPECT_EQ(object(i)->mesh().polygonCount(), 1) << i;
    }
}

TEST_F(FactReaderTest, NamesEndingInADigitTakeADot) {
    // Both names are taken in the scene beforehand, so both imported objects need a new one. The
    // dot keeps the added number apart from a digit at the end of the name: part7.1, not part71.
    new ObjectP(&scene, "part7");
    new ObjectP(&scene, "part");
    FactBuilder b;
    for (const char* name : {"part7", "part"}) {
        b.group();
        b.info(name, 0);
        b.cord(kSquare);
        b.elements({{1, 2, 3, 4}});
    }
    ASSERT_TRUE(read(b.finish()).ok());
    ASSERT_EQ(created.count(), 2);
    EXPECT_STREQ(object(0)->name(), "part7.1");
    EXPECT_STREQ(object(0)->origName(), "part7.1");
    EXPECT_STREQ(object(1)->name(), "part.1");
}

TEST_F(FactReaderTest, SizesThatLieEndTheReadWithoutHarm) {
    FactBuilder b;
    b.group();
    b.info("g", 0);
    b.cord(kSquare);
    b.elements({{1, 2, 3, 4}});
    std::vector<uint8_t> bytes = b.finish();
    // A file cut past its first chunk header would pass for a smaller model: it is refused and makes nothing.
    // Fewer bytes than a header hold no chunk at all: no file of the format, refused as well.
    for (size_t n = 0; n < bytes.size(); ++n) {
        SceneX local;
        PtrArrayOf<ObjectP> made;
        ASSERT_EQ(readFactBytes(bytes.data(), n, "t", local.rootGroup(), made).code(), ReadCode::kTruncated) << n;
        EXPECT_EQ(made.count(), 0) << n;
    }
    // A CORD that claims 4 GB is a file cut short: refused, with nothing allocated for it.
    FactBuilder c;
    c.group();
    c.info("g", 0);
    const size_t at = c.w.beginChunk("CORD");
    for (float v : kSquare) c.w.f32(v);
    // The offset from beginChunk is that of the size field. Patching it by hand takes the place of
    // endChunk, which would have put in the true size.
    c.w.patchU32(at, 0xFFFFFFF0u);
    ASSERT_FALSE(read(c.finish()).ok());
    ASSERT_EQ(created.count(), 0);
    // Short fixed records are read as far as they go.
    FactBuilder d;
    d.group();
    // GINF, GSTR and GATR get 4, 4 and 2 bytes in place of 858, 144 and 58. Their sizes are true,
    // only small, so this is not a cut file and the face must still arrive.
    size_t g = d.w.beginChunk("GINF");
    d.w.u32(4);
    d.w.endChunk(g);
    g = d.w.beginChunk("GSTR");
    d.w.u32(1);
    d.w.endChunk(g);
    g = d.w.beginChunk("GATR");
    d.w.u16(1);
    d.w.endChunk(g);
    d.cord(kSquare);
    d.elements({{1, 2, 3, 4}});
    PtrArrayOf<ObjectP> more;
    const std::vector<uint8_t> shortRecords = d.finish();
    ASSERT_TRUE(readFactBytes(shortRecords.data(), shortRecords.size(), "t", scene.rootGroup(), more).ok());
    ASSERT_EQ(more.count(), 1);
    EXPECT_EQ(more.at(0)->mesh().polygonCount(), 1);
}

TEST_F(FactReaderTest, MissingFileAndForeignBytes) {
    EXPECT_EQ(read_fact("/nonexistent.fac", scene.rootGroup(), created).code(), ReadCode::kCannotOpen);
    // The FORM's size of 4 covers just its type, so nothing is cut short, and the three bytes
    // behind it are too few for a header. A foreign type is not an error here: the read succeeds
    // and makes no object.
    const std::vector<uint8_t> junk = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'B', 'C', 'D', 1, 2, 3};
    EXPECT_TRUE(read(junk).ok());
    EXPECT_EQ(created.count(), 0);
}

} // namespace
} // namespace qx

namespace qx {
namespace {

// The bytes of a small export, pinned: a cube in two sections, one with a material, moved and turned. The file was
// made by this writer and read back by this reader (see tests/data/modelio/fact/SOURCES.md); set QX_WRITE_GOLDENS
// to write it anew.
TEST_F(FactTest, GoldenCube) {
    ASSERT_EQ(write({goldenCube()}), 0);
    expectGolden((std::string(QX_TEST_DATA) + "/modelio/fact/cube.fac").c_str());
}

} // namespace
} // namespace qx
