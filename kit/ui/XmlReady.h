#pragma once
// The XML library sets its shared state up on first use, and two threads doing that at
// once race: every reader calls this before it parses.
namespace kit {

void xmlReady();

}  // namespace kit
