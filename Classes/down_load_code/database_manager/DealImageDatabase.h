#pragma once
// The material database opener. For now it prepares the folders the material packs use:
// the material folder in Documents (kept out of the device backup) and the frame cache
// folder in Caches. The database itself comes with the material packs.
#include <string>

class DealImageDatabase {
public:
    // Creates both folders when missing; a failure is logged and leaves the editor usable.
    DealImageDatabase();

    // Documents/"vexa_camera_support_dir": downloaded frames, decorations and icons.
    static std::string materialFolder();
    // Caches/<process name>/"FrameCache".
    static std::string frameCacheFolder();
};
