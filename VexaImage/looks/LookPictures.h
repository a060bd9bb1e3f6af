/*
 * File names of the bundle pictures used by the looks, with the redsun and grandbleu pictures also
 * listed in their .png forms.
 */
#pragma once
// Names of the bundle pictures the looks load themselves or are handed by the effect
// pipeline (each first-named mask goes to a look's first mask argument).
#include <array>

namespace vexa::pictures {

constexpr const char* k1977Overlay = "m1977.jpg";
constexpr const char* kNoonOverlay = "cnm.JPG";
constexpr const char* kFire = "fire.png";
constexpr const char* kFire2 = "fire2.png";
constexpr const char* kFire3 = "fire3.png";
constexpr const char* kFire4 = "fire4.png";
constexpr const char* kRedsunScreen = "redsun_screen.jpg";
constexpr const char* kRedsunOverlay = "redsun_overly.jpg";
constexpr const char* kGrandBleuTb = "grandbleu_tb.jpg";
constexpr const char* kGrandBleuM = "grandbleu_m.jpg";
constexpr const char* kVivoMask = "vivo_mask.jpg";
constexpr const char* kProMask = "pro_mask.png";
constexpr const char* kPureWhite = "pure_white.jpg";
constexpr const char* kSimpleElegant1 = "simple_elegant1.jpg";
constexpr const char* kSimpleElegant2 = "simple_elegant2.jpg";
constexpr const char* kTruMask1 = "tru_mask1.jpg";
constexpr const char* kTruMask2 = "tru_mask2.jpg";
constexpr const char* kDarkGreenMask = "darkg_mask.jpg";
constexpr const char* kLomoMask = "lomo_mask.png";
constexpr const char* kPinkMask1 = "pink_mask1.jpg";
constexpr const char* kPinkMask2 = "pink_mask2.jpg";
constexpr const char* kSplitMask1 = "split_mask1.jpg";
constexpr const char* kSplitMask2 = "split_mask2.jpg";

// Holds the 23 named constants plus 4 literal .png alternates. The count 27 must equal the number
// of entries: with fewer initialisers the remaining slots silently become null, and with more the
// code fails to compile.
constexpr std::array<const char*, 27> kAll = {
    k1977Overlay,    kNoonOverlay,        kFire,           kFire2,         kFire3,
    kFire4,          kRedsunScreen,       "redsun_screen.png", kRedsunOverlay, "redsun_overly.png",
    kGrandBleuTb,    "grandbleu_tb.png",  kGrandBleuM,     "grandbleu_m.png", kVivoMask,
    kProMask,        kPureWhite,          kSimpleElegant1, kSimpleElegant2, kTruMask1,
    kTruMask2,       kDarkGreenMask,      kLomoMask,       kPinkMask1,     kPinkMask2,
    kSplitMask1,     kSplitMask2,
};

}  // namespace vexa::pictures
