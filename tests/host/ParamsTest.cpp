// The declared parameters compared row by row with the expected table for each host version, the position map,
// the property list's bytes.
#include "tests/host/HostFixture.h"

#include "host/EffectParams.h"
#include "host/PiPL.h"
#include "scene/member/ObjectPlacement.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// One row of the newest hosts' list. Values in ordinary units; fixed values are compared as v x 65536.
struct Row {
    // Index in the newest hosts' parameter list, counted from 1 because entry 0 of the declared
    // list has no row here.
    int32_t position;
    // Does not run in step with the position: positions 2, 3 and 16 carry 123, 124 and 122, so the
    // rows after them have ids one to three behind their positions.
    int32_t id;
    int32_t type;
    std::string name;
    int32_t flags;
    // Compared for fixed sliders only; the other checks use constants of their own, so those rows
    // may leave these at 0.
    double dflt = 0, validMin = 0, validMax = 0, sliderMin = 0, sliderMax = 0;
};

// Builds positions 1 to 124 in ascending order, which the comparison relies on: it walks the
// declared list in step with these rows and leaves out the ones a host does not get.
std::vector<Row> expectedRows() {
    std::vector<Row> rows = {
        {1, 1, PF_Param_NO_DATA, "Scene Preview", 0x42},
        {2, 123, PF_Param_CHECKBOX, "", 0x42},
        {3, 124, PF_Param_CHECKBOX, "", 0x42},
        {4, 2, PF_Param_GROUP_START, "Camera", 0},
        {5, 3, PF_Param_POPUP, "Camera Type", 0x42, 1},
        {6, 4, 2, "(L,H) Camera Eye X", 0x60, 300, -30000, 30000, -3000, 3000},
        {7, 5, 2, "(L,H) Camera Eye Y", 0x60, 500, -30000, 30000, -3000, 3000},
        {8, 6, 2, "(L,H) Camera Eye Z", 0x60, 500, -30000, 30000, -3000, 3000},
        {9, 7, 2, "(O,L) Camera Target X", 0x60, 0, -30000, 30000, -3000, 3000},
        {10, 8, 2, "(O,L) Camera Target Y", 0x60, 0, -30000, 30000, -3000, 3000},
        {11, 9, 2, "(O,L) Camera Target Z", 0x60, -15, -30000, 30000, -3000, 3000},
        {12, 10, 2, "(O) Camera Distance", 0x60, 907, 0, 30000, 0, 3000},
        {13, 11, 2, "(O,H) Camera Tumble Left", 0x60, 30, -30000, 30000, -1800, 1800},
        {14, 12, 2, "(O,H) Camera Tumble Up", 0x60, -20, -30000, 30000, -1800, 1800},
        {15, 13, 2, "(O,L,H) Camera Roll", 0x60, 0, -30000, 30000, -360, 360},
        {16, 122, 2, "(O,L,H) Camera Ortho Size", 0x60, 500, 6553.0 / 65536.0, 5000, 1, 1000},
        {17, 14, PF_Param_GROUP_END, "", 0},
        {18, 15, PF_Param_GROUP_START, "Lights", 0},
    };
    // Indexed by k - 1, so Light 2 starts at intensity 80, direction 94 and elevation 48.
    const double intensity[] = {100, 80, 30}, direction[] = {-38, 94, -170}, elevation[] = {-42, 48, 11};
    for (int32_t k = 1; k <= 3; ++k) {
        // Each light takes six consecutive rows, its group start and end included. Light 2 starts
        // at position 25 with id 22, and Light 3 ends at position 36 with id 33.
        const int32_t p = 19 + 6 * (k - 1), q = 16 + 6 * (k - 1);
        const std::string light = "Light " + std::to_string(k);
        rows.push_back({p, q, PF_Param_GROUP_START, light, 0});
        rows.push_back({p + 1, q + 1, PF_Param_COLOR, light + " Color", 0x60});
        rows.push_back({p + 2, q + 2, 2, light + " Intensity", 0x60, intensity[k - 1], 0, 300, 0, 200});
        rows.push_back({p + 3, q + 3, 2, light + " Direction", 0x60, direction[k - 1], -7200, 7200, -360, 360});
        rows.push_back({p + 4, q + 4, 2, light + " Elevation", 0x60, elevation[k - 1], -7200, 7200, -90, 90});
        rows.push_back({p + 5, q + 5, PF_Param_GROUP_END, "", 0});
    }
    rows.push_back({37, 34, PF_Param_GROUP_END, "", 0});
    rows.push_back({38, 35, PF_Param_GROUP_START, "Sets", 0});
    const char* parts[] = {"X Position", "Y Position", "Z Position", "X Rotation", "Y Rotation", "Z Rotation"};
    for (int32_t n = 1; n <= 8; ++n) {
        // Nine rows per set: group start, six placement sliders, depth scale, group end. Set 4
        // starts at 39 + 27 = 66 and Set 8 ends at 102 + 8 = 110, the two bounds used below to
        // leave sets out.
        const int32_t p = 39 + 9 * (n - 1), q = 36 + 9 * (n - 1);
        const std::string set = "Set " + std::to_string(n);
        rows.push_back({p, q, PF_Param_GROUP_START, set, 0});
        for (int32_t i = 0; i < 6; ++i)
            rows.push_back({p + 1 + i, q + 1 + i, 2, set + " " + parts[i], 0x60, 0, -30000, 30000, -3000, 3000});
        rows.push_back({p + 7, q + 7, 2, set + " Depth Scale", 0x60, 100, 0, 30000, 0, 500});
        rows.push_back({p + 8, q + 8, PF_Param_GROUP_END, "", 0});
    }
    rows.push_back({111, 108, PF_Param_GROUP_END, "", 0});
    rows.push_back({112, 109, PF_Param_GROUP_START, "Layer Maps", 0});
    for (int32_t i = 1; i <= 10; ++i)
        rows.push_back({112 + i, 109 + i, PF_Param_LAYER, "Layer Map " + std::to_string(i), 0});
    rows.push_back({123, 120, PF_Param_GROUP_END, "", 0});
    rows.push_back({124, 121, PF_Param_CHECKBOX, "", 0x40});
    return rows;
}

// One host version with what its parameter list must look like.
struct VersionCase {
    int16_t major, minor;
    // Number of declared parameters including entry 0, so the full table of 124 rows gives 125.
    int32_t count;
    // The first tells whether positions 2 and 3 are declared, the second whether group rows and
    // sets 4 to 8 are.
    bool switches, groups;
    int32_t panelUiFlags;
    // One more than the number of set groups in the list: 9 where eight sets are declared, 4 where
    // three are.
    int32_t sets;
};

class DeclaredParamsTest : public HostTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DeclaredParamsTest, EqualTheExpectedTableRowByRow) {
    const VersionCase& v = GetParam();
    startHost(v.major, v.minor);
    EXPECT_EQ(host->out().num_params, v.count);
    const std::vector<PF_ParamDef>& declared = host->params();
    // Stops the test on a wrong size, before the loop below indexes the list.
    ASSERT_EQ(static_cast<int32_t>(declared.size()), v.count);
    ASSERT_TRUE(host->uiRegistered());
    EXPECT_EQ(host->uiInfo().events, PF_CustomEFlag_EFFECT);
    EXPECT_EQ(host->uiInfo().comp_ui_width, 0);

    // Entry 0 is the effect's input layer, which After Effects supplies itself, so the comparison
    // starts behind it.
    size_t index = 1;
    for (const Row& row : expectedRows()) {
        const bool isGroup = row.type == PF_Param_GROUP_START || row.type == PF_Param_GROUP_END;
        if ((row.position == 2 || row.position == 3) && !v.switches) continue;
        // Without groups, positions 66 to 110 go as a whole, sliders as well as group rows, which
        // leaves sets 1 to 3.
        if (!v.groups && (isGroup || (row.position >= 66 && row.position <= 110))) continue;
        ASSERT_LT(index, declared.size());
        // The index moves only for rows this host has. On 11.0 the rows at 2, 3 and 4 are passed
        // over, so position 5 is compared with entry 2.
        const PF_ParamDef& d = declared[index++];
        SCOPED_TRACE("position " + std::to_string(row.position));
        EXPECT_EQ(d.uu.id, row.id);
        EXPECT_EQ(d.param_type, row.type);
        if (row.type != PF_Param_GROUP_END) {
            EXPECT_EQ(std::string(d.name), row.name);
        }
        EXPECT_EQ(d.flags, row.flags);
        if (row.type == PF_Param_FIX_SLIDER) {
            // Converts to 16.16 fixed point, cutting toward zero: -15 becomes -983040. The largest
            // bound, 30000, becomes 1966080000 and still fits in 32 bits. The ortho size minimum
            // is written as 6553 / 65536 so that it comes back as exactly 6553.
            EXPECT_EQ(d.u.fd.dephault, static_cast<int32_t>(row.dflt * 65536));
            EXPECT_EQ(d.u.fd.value, d.u.fd.dephault);
            EXPECT_EQ(d.u.fd.valid_min, static_cast<int32_t>(row.validMin * 65536));
            EXPECT_EQ(d.u.fd.valid_max, static_cast<int32_t>(row.validMax * 65536));
            EXPECT_EQ(d.u.fd.slider_min, static_cast<int32_t>(row.sliderMin * 65536));
            EXPECT_EQ(d.u.fd.slider_max, static_cast<int32_t>(row.sliderMax * 65536));
            EXPECT_EQ(d.u.fd.precision, 2);
            EXPECT_EQ(d.u.fd.display_flags, 0);
            EXPECT_EQ(d.u.fd.value_str[0], '\0');
            EXPECT_EQ(d.u.fd.value_desc[0], '\0');
        }
        // Only the first parameter has a panel of its own; the other rows must ask for no control
        // size and no UI flags.
        if (row.position == 1) {
            EXPECT_EQ(d.ui_flags, v.panelUiFlags);
            EXPECT_EQ(d.ui_width, 319);
            EXPECT_EQ(d.ui_height, 260);
            EXPECT_EQ(d.u.arb_d.id, 1234);
            EXPECT_EQ(d.u.arb_d.dephault, nullptr);
            EXPECT_EQ(d.u.arb_d.value, nullptr);
            // Compared as an integer because the pointer is only a marker here and is not
            // followed.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(d.u.arb_d.refconPV), 0xDEADBEEFu);
        } else {
            EXPECT_EQ(d.ui_flags, 0);
            EXPECT_EQ(d.ui_width, 0);
            EXPECT_EQ(d.ui_height, 0);
        }
        if (row.type == PF_Param_POPUP) {
            EXPECT_EQ(d.u.pd.num_choices, 3);
            EXPECT_EQ(d.u.pd.dephault, 1);
            EXPECT_EQ(d.u.pd.value, 1);
            // The bars separate the choices, so this string must hold as many items as num_choices
            // says.
            EXPECT_STREQ(d.u.pd.namesptr, "Orbit|Look At|Hand Held");
        }
        if (row.type == PF_Param_CHECKBOX) {
            // A checkbox has its visible text in nameptr, while its name stays empty in the table,
            // so the label is chosen by position.
            const char* label = row.position == 2   ? "Use Comp Camera"
                                : row.position == 3 ? "Use Comp Lights"
                                                    : "Composite On Original";
            EXPECT_STREQ(d.u.bd.nameptr, label);
            EXPECT_EQ(d.u.bd.value, 0);
            EXPECT_EQ(d.u.bd.dephault, 0);
        }
        if (row.type == PF_Param_LAYER) {
            EXPECT_EQ(d.u.ld.dephault, PF_LayerDefault_NONE);
        }
    }
    // The rows must use up the declared list. A remainder would mean that the count in the case
    // and the rows left after skipping disagree.
    EXPECT_EQ(index, declared.size());
    EXPECT_EQ(ParamLayout::forVersion(v.major, v.minor).setCount(), v.sets);
    // The scene bounds set numbers by the sets this host was given.
    EXPECT_EQ(transformSetLimit(), v.sets);
}

// The counts follow from the skipped rows. Without the two switches 125 becomes 123; 11.0 also
// loses the 45 rows of sets 4 to 8 and 20 remaining group rows, which gives 58.
INSTANTIATE_TEST_SUITE_P(
    HostVersions, DeclaredParamsTest,
    ::testing::Values(VersionCase{13, 0, 125, true, true, 0x82, 9}, VersionCase{12, 10, 125, true, true, 0x82, 9},
                      VersionCase{12, 5, 123, false, true, 0x82, 9}, VersionCase{12, 1, 123, false, true, 0x02, 9},
                      VersionCase{12, 0, 123, false, true, 0x02, 9}, VersionCase{11, 0, 58, false, false, 0x02, 4}));

TEST_F(HostTest, ColourDefaultsAreOpaqueBytes) {
    startHost(13, 0);
    // PF_Pixel starts with alpha, so the second light's default is opaque with red 255, green 222
    // and blue 178.
    const PF_Pixel expected[3] = {{255, 255, 255, 255}, {255, 255, 222, 178}, {255, 255, 181, 161}};
    for (int32_t k = 1; k <= 3; ++k) {
        // On 13.0 no row is left out, so a position can index the declared list directly.
        const PF_ParamDef& d = host->params()[static_cast<size_t>(ParamPos::lightColor(k))];
        EXPECT_EQ(std::memcmp(&d.u.cd.dephault, &expected[k - 1], 4), 0) << k;
        EXPECT_EQ(std::memcmp(&d.u.cd.value, &expected[k - 1], 4), 0) << k;
    }
}

// A position in the newest list and its index on one host, with -1 for a parameter that host does
// not have.
struct MapCase {
    int16_t major, minor;
    int32_t position;
    int32_t index;
};

// An index is the position less the rows left out before it. On 11.0 the camera distance at
// position 12 loses two switches and one group start, giving 9; the depth scale of set 3 at
// position 64 loses 2 switches and 16 group rows, giving 46.
TEST(ParamLayoutTest, PositionsMapToEachHostsIndices) {
    const MapCase cases[] = {
        {13, 0, ParamPos::kCompositeOnOriginal, 124},
        {12, 5, ParamPos::kCameraGroup, 2},
        {12, 5, ParamPos::kCameraType, 3},
        {12, 5, ParamPos::kUseCompCamera, -1},
        {12, 5, ParamPos::kCompositeOnOriginal, 122},
        {11, 0, ParamPos::kCameraGroup, -1},
        {11, 0, ParamPos::kCameraType, 2},
        {11, 0, ParamPos::kCameraDistance, 9},
        {11, 0, ParamPos::setGroup(4) + 1, -1},
        {11, 0, ParamPos::setGroup(3) + 7, 46},
        {11, 0, ParamPos::layerMap(1), 47},
        {11, 0, ParamPos::kCompositeOnOriginal, 57},
    };
    for (const MapCase& c : cases) {
        const ParamLayout layout = ParamLayout::forVersion(c.major, c.minor);
        EXPECT_EQ(layout.index(c.position), c.index) << c.major << "." << c.minor << " position " << c.position;
        // The way back is checked only for declared parameters, since -1 stands for no position.
        if (c.index >= 0) {
            EXPECT_EQ(layout.position(c.index), c.position);
        }
    }
}

// Makes the two setup calls itself instead of using startHost, so that the code returned by the
// parameter setup can be checked.
TEST_F(HostTest, AddParamFailureIsReturnedAtOnce) {
    host->failAddParamAfter = 10;
    host->version = {13, 0};
    ASSERT_EQ(host->call(PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host->call(PF_Cmd_PARAMS_SETUP), PF_Err_OUT_OF_MEMORY);
    // Entry 0 and the ten accepted parameters; nothing more is added after the refusal, and the
    // custom UI is not registered either.
    EXPECT_EQ(host->params().size(), 11u);
    EXPECT_FALSE(host->uiRegistered());
}

// The slots run camera 0 to 12, lights 13 to 24 with four names each, sets 25 to 87 with seven
// each. Set 9's depth scale is therefore at 25 + 7 x 8 + 6 = 87. The cases take the ends of these
// runs.
TEST(ParamNamesTest, TheTableHoldsTheEightyEightNamesInOrder) {
    const struct {
        int32_t slot;
        const char* name;
    } cases[] = {{0, "Camera Type"},        {1, "Orbit|Look At|Hand Held"},
                 {2, "(L,H) Camera Eye X"}, {12, "(O,L,H) Camera Ortho Size"},
                 {13, "Light 1 Color"},     {24, "Light 3 Elevation"},
                 {25, "Set 1 X Position"},  {31, "Set 1 Depth Scale"},
                 {87, "Set 9 Depth Scale"}};
    // Resets the table first, so the result does not depend on names changed earlier in the same
    // process.
    resetParamNames();
    for (const auto& c : cases) EXPECT_STREQ(paramName(c.slot), c.name) << c.slot;
    // The first slot past the end gives an empty string, not a null pointer.
    EXPECT_STREQ(paramName(88), "");
}

TEST(PiPLTest, BytesEqualTheCheckedInImage) {
    // Binary mode keeps the bytes as stored; text mode on Windows would translate line ends.
    std::ifstream file((std::string(QX_TEST_DATA) + "/host/pipl.bin").c_str(), std::ios::binary);
    ASSERT_TRUE(file.good());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const ByteImage image = piplImage();
    // The sizes must agree before the memcmp, which reads expected.size() bytes from both sides.
    ASSERT_EQ(image.size, static_cast<int32_t>(expected.size()));
    EXPECT_EQ(std::memcmp(image.bytes, expected.data(), expected.size()), 0);
    EXPECT_EQ(kPiPLResourceId, 16000);
}

} // namespace
} // namespace qx::test
