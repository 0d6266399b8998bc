// Where the bass editor puts its controls, and the size each kind gets. The
// editor builds its views from this table and the artwork generator draws the
// panel from it, so the pictures cannot drift from the layout. No toolkit
// types here: the generator links no toolkit.
#pragma once

#include <cstdint>

// One record of the control table; x and y are the control's left and top
// edge in editor pixels.
struct ControlPlacement
{
    int64_t tag;
    int64_t kind;
    int64_t x;
    int64_t y;
};

// Kind 3 and kinds above 6 build nothing.
enum ControlKind : int64_t
{
    kKnobKind = 0,
    kShortSliderKind = 1,
    kValueDisplayKind = 2,
    kLongSliderKind = 4,
    kSplashKind = 5,
    kRandomSwitchKind = 6,
};

constexpr int64_t kSplashTag = 10000;
constexpr int64_t kRandomSwitchTag = 10001;

// Ended by a record whose fields are all -1.
constexpr ControlPlacement kControlPlacements[] = {
    {4, kKnobKind, 79, 206},           // Shape
    {5, kKnobKind, 179, 209},          // Volume
    {0, kKnobKind, 129, 220},          // Damper
    {3, kKnobKind, 37, 180},           // Release
    {1, kShortSliderKind, 100, 35},    // PickUp
    {2, kLongSliderKind, 60, 22},      // Pick
    {4, kValueDisplayKind, 80, 192},   // Shape
    {5, kValueDisplayKind, 178, 196},  // Volume
    {0, kValueDisplayKind, 131, 207},  // Damper
    {3, kValueDisplayKind, 36, 166},   // Release
    {kSplashTag, kSplashKind, 292, 6},
    {kRandomSwitchTag, kRandomSwitchKind, 280, 177},
    {-1, -1, -1, -1},
};

// Sizes in pixels that the editor gives each kind.
constexpr int64_t kKnobSize = 27;               // square
constexpr int64_t kValueDisplayWidth = 25;
constexpr int64_t kValueDisplayHeight = 10;
constexpr int64_t kShortSliderWidth = 180;
constexpr int64_t kLongSliderWidth = 350;
constexpr int64_t kSplashAreaWidth = 110;
constexpr int64_t kSplashAreaHeight = 20;
constexpr int64_t kTopStripHeight = 160;        // rows of the container over the sliders
