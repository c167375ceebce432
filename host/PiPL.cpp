#include "host/PiPL.h"

namespace qx {

namespace {

// Words are little-endian as the host reads them; keys and the vendor code stand in reading order.
// clang-format off
#define QX_U16(v) uint8_t((v) & 0xFF), uint8_t(((v) >> 8) & 0xFF)
#define QX_U32(v) uint8_t((v) & 0xFF), uint8_t(((v) >> 8) & 0xFF), uint8_t(((v) >> 16) & 0xFF), uint8_t(((v) >> 24) & 0xFF)
#define QX_PROP(a, b, c, d, length) '8', 'B', 'I', 'M', a, b, c, d, QX_U32(0), QX_U32(length)

const uint8_t kPiPL[] = {
    QX_U16(1), QX_U32(0), QX_U32(13),
    QX_PROP('a', 'e', 'F', 'L', 4), QX_U32(8),
    QX_PROP('k', 'i', 'n', 'd', 4), 'e', 'F', 'K', 'T',
    // Pascal string with its terminating zero, padded to a multiple of four.
    QX_PROP('n', 'a', 'm', 'e', 16), 11, '3', 'D', ' ', 'Q', 'u', 'e', 'n', 'd', 'r', 'i', 'x', 0, 0, 0, 0,
    QX_PROP('c', 'a', 't', 'g', 12), 8, 'B', 'r', 'i', 'n', 'm', 'o', 'o', 'r', 0, 0, 0,
    QX_PROP('w', 'x', '8', '6', 8), 'm', 'a', 'i', 'n', 0, 0, 0, 0,
    QX_PROP('e', 'P', 'V', 'R', 4), QX_U32(2),
    QX_PROP('e', 'S', 'V', 'R', 4), 0x0B, 0x00, 0x00, 0x00,
    QX_PROP('e', 'V', 'E', 'R', 4), QX_U32(0x00100000),
    QX_PROP('e', 'I', 'N', 'F', 2), QX_U16(0), 0, 0,
    QX_PROP('e', 'G', 'L', 'O', 4), QX_U32(0x04008435),
    QX_PROP('e', 'G', 'L', '2', 4), QX_U32(7),
    QX_PROP('e', 'M', 'N', 'A', 16), 12, 'B', 'Q', '_', '7', 'Q', 'X', '_', 'D', 'e', 'v', 'e', 'l', 0, 0, 0,
    QX_PROP('a', 'e', 'F', 'L', 4), QX_U32(0),
};

// clang-format on

#undef QX_PROP
#undef QX_U32
#undef QX_U16

} // namespace

ByteImage piplImage() {
    return {kPiPL, static_cast<int32_t>(sizeof kPiPL)};
}

} // namespace qx
