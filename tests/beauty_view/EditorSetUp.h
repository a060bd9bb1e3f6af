#pragma once
// The editor's background set-up ends by deleting the photo kept before blur. A file put in
// that place before the editor loads its view tells when the set-up has run, so a test that
// writes or reads that photo never races it.
#include <string>

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "kit/foundation/Files.h"

namespace editorsetup {

// Call before the editor's view loads; false when the marker cannot be written.
inline bool mark(std::string& marker) {
    marker = vexa_camera_rotation_deal_process::tmpFile(BeautyMainViewController::kPreBlurFile);
    return !marker.empty() && kit::files::writeAtomic(marker, "set-up not run");
}

inline bool ran(const std::string& marker) { return !kit::files::exists(marker); }

}  // namespace editorsetup
