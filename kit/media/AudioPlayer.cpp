/*
 * Makes players only for paths that exist and are not directories, and records play state without
 * producing sound.
 */
#include "kit/media/AudioPlayer.h"

#include "kit/foundation/Files.h"

namespace kit {

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::string& path) {
    if (path.empty() || !files::exists(path) || files::isDirectory(path)) return nullptr;
    return std::make_shared<AudioPlayer>(path);
}

bool AudioPlayer::prepareToPlay() {
    prepared_ = true;
    return true;
}

// Playing prepares as well, and every call counts, even while already playing.
bool AudioPlayer::play() {
    prepared_ = true;
    playing_ = true;
    ++plays_;
    return true;
}

void AudioPlayer::stop() { playing_ = false; }

}  // namespace kit
