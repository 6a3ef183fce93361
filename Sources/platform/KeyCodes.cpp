#include "platform/KeyCodes.h"

namespace tovrika::platform {

namespace {

// Virtual key code -> evdev code, for the keys of an ISO/ANSI keyboard. 114, the Help key's place,
// is Insert.
constexpr std::pair<quint16, int> kKeys[] = {
    {0, 30},    {1, 31},    {2, 32},   {3, 33},    {4, 35},   {5, 34},    {6, 44},   {7, 45},    {8, 46},
    {9, 47},    {10, 86},   {11, 48},  {12, 16},   {13, 17},  {14, 18},   {15, 19},  {16, 21},   {17, 20},
    {18, 2},    {19, 3},    {20, 4},   {21, 5},    {22, 7},   {23, 6},    {24, 13},  {25, 10},   {26, 8},
    {27, 12},   {28, 9},    {29, 11},  {30, 27},   {31, 24},  {32, 22},   {33, 26},  {34, 23},   {35, 25},
    {36, 28},   {37, 38},   {38, 36},  {39, 40},   {40, 37},  {41, 39},   {42, 43},  {43, 51},   {44, 53},
    {45, 49},   {46, 50},   {47, 52},  {48, 15},   {49, 57},  {50, 41},   {51, 14},  {53, 1},    {65, 83},
    {67, 55},   {69, 78},   {75, 98},  {76, 96},   {78, 74},  {81, 117},  {82, 82},  {83, 79},   {84, 80},
    {85, 81},   {86, 75},   {87, 76},  {88, 77},   {89, 71},  {91, 72},   {92, 73},  {96, 63},   {97, 64},
    {98, 65},   {99, 61},   {100, 66}, {101, 67},  {103, 87}, {109, 68},  {111, 88}, {114, 110}, {115, 102},
    {116, 104}, {117, 111}, {118, 62}, {119, 107}, {120, 60}, {121, 109}, {122, 59}, {123, 105}, {124, 106},
    {125, 108}, {126, 103},
};

constexpr quint32 x11Offset = 8;

} // namespace

std::span<const std::pair<quint16, int>> virtualKeyEvdevCodes() {
    return kKeys;
}

int evdevCodeForVirtualKey(quint16 virtualKeyCode) {
    for (auto [vk, evdev] : kKeys)
        if (vk == virtualKeyCode) return evdev;
    return 0;
}

std::optional<quint16> virtualKeyCodeForX11(quint32 x11KeyCode) {
    if (x11KeyCode < x11Offset) return std::nullopt;
    for (auto [vk, evdev] : kKeys)
        if (quint32(evdev) + x11Offset == x11KeyCode) return vk;
    return std::nullopt;
}

} // namespace tovrika::platform
