/*
 * Drives a desktop SDL window that stands in for the phone. open starts SDL video with a software
 * renderer and sizes the window to the main screen's bounds times scale(). frame drains SDL events
 * into touches, text, key presses and accelerometer holds on the key window, turns the run loop
 * for about a sixtieth of a second, then snapshots the key window and streams it into a texture.
 * close tears these down in reverse. The Impl keeps the SDL handles and the mouse and Shift state
 * between frames, and runWindow ties it all together: launch, open, optional scripts that call
 * frame themselves, then the frame loop.
 */
#include "kit/host/WindowHost.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "kit/foundation/Log.h"
#include "kit/foundation/MainWork.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Snapshot.h"
#include "kit/host/ScriptHost.h"
#include "kit/media/Accelerometer.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/Window.h"

namespace kit::host {

// State that must outlive one frame call: the SDL objects, freed only by close, and the touch
// state of the mouse finger and the mirrored second finger.
struct WindowHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    // The texture's pixel size, compared with each snapshot so a new texture is made only when
    // that size changes.
    int texW = 0, texH = 0;
    bool fingerDown = false;
    // Set once SDL_InitSubSystem succeeds; close quits the video subsystem only when it is set, so
    // a failed open or a second close does not quit it twice.
    bool sdlStarted = false;
    std::string title;
    std::string shownTitle;  // with the keyboard's accessory key, when a screen added one
    // The second finger: while Shift is held, a press adds a touch mirrored about the point the
    // mouse was at when Shift went down.
    bool shiftHeld = false;
    bool secondDown = false;
    Point pivot;
    Point mouse;
    // Point reflection through pivot: with pivot (100, 200) and the mouse at (130, 180), the
    // second finger sits at (70, 220).
    Point mirrored(Point p) const { return {2 * pivot.x - p.x, 2 * pivot.y - p.y}; }
};

namespace {
// Touch ids handed to the window: the mouse is finger 1, the Shift-mirrored touch is finger 2.
constexpr int kMouseFinger = 1;
constexpr int kSecondFinger = 2;

// The arrow keys hold the phone upright, upside down, on its left side or its right side.
bool holdForKey(SDL_Keycode key) {
    // Each arrow key makes one reading on the shared accelerometer; the result only says whether
    // the key was an arrow, and frame ignores it.
    auto& a = Accelerometer::sharedAccelerometer();
    switch (key) {
        case SDLK_UP: a.hold(Accelerometer::Holding::Upright); return true;
        case SDLK_DOWN: a.hold(Accelerometer::Holding::UpsideDown); return true;
        case SDLK_LEFT: a.hold(Accelerometer::Holding::OnLeftSide); return true;
        case SDLK_RIGHT: a.hold(Accelerometer::Holding::OnRightSide); return true;
        default: return false;
    }
}

// Looked up anew where used, because the key window can change while the run loop runs.
std::shared_ptr<Window> keyWindow() { return Application::shared().keyWindow(); }

// True only when the variable exists and is not empty, so DISPLAY set to nothing counts as unset.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL falls back to drivers that draw nowhere when it finds no display; a window on one of
// them stays unseen (and, with no one to close it, never ends) unless asked for by name.
bool drawsNowhere(const char* driver) {
    // A null driver name becomes empty and counts as a driver that draws.
    const std::string name = driver ? driver : "";
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

const char* kNoDisplay =
    "window host: no display found (DISPLAY and WAYLAND_DISPLAY are unset and SDL found none); "
    "SDL_VIDEODRIVER=offscreen runs the window unseen";
}  // namespace

WindowHost::WindowHost() : d_(std::make_unique<Impl>()) {}

// Destruction closes, so SDL is released even when the caller never calls close.
WindowHost::~WindowHost() { close(); }

bool WindowHost::open(const std::string& title) {
    // A second open keeps the first window, its title and its size.
    if (d_->window) return true;
    // Our own pictures go straight to the window: no GL driver needed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // Read before SDL starts: when a driver was picked by name, a headless one is taken as
    // intended and the no-display checks are skipped.
    const bool driverChosen = envSet("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // With no chosen driver and neither display variable, the likely cause is no display at
        // all, so the offscreen hint is logged instead of SDL's error.
        if (!driverChosen && !envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) Log::error(kNoDisplay);
        else Log::error(std::string("window host: no video: ") + SDL_GetError());
        return false;
    }
    d_->sdlStarted = true;
    // SDL may start on a driver that draws nowhere; close undoes the init so the process keeps no
    // window that nobody can see or close.
    if (!driverChosen && drawsNowhere(SDL_GetCurrentVideoDriver())) {
        Log::error(kNoDisplay);
        close();
        return false;
    }
    d_->title = d_->shownTitle = title;
    Rect b = Screen::mainScreen().bounds();
    // Points to pixels: a 320 by 480 point screen gives a 640 by 960 window at scale 2.
    int w = int(b.width() * scale()), h = int(b.height() * scale());
    d_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!d_->window) {
        Log::error(std::string("window host: no window: ") + SDL_GetError());
        // close frees whatever was made and quits SDL video, leaving the host ready for another
        // open.
        close();
        return false;
    }
    d_->renderer = SDL_CreateRenderer(d_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!d_->renderer) {
        Log::error(std::string("window host: no renderer: ") + SDL_GetError());
        close();
        return false;
    }
    // SDL sends SDL_TEXTINPUT events only while text input is on; frame routes them to the first
    // responder.
    SDL_StartTextInput();
    return true;
}

bool WindowHost::isOpen() const { return d_->window != nullptr; }

void WindowHost::close() {
    if (d_->texture) SDL_DestroyTexture(d_->texture);
    if (d_->renderer) SDL_DestroyRenderer(d_->renderer);
    if (d_->window) SDL_DestroyWindow(d_->window);
    // Handles are nulled after freeing, so a second call, or the destructor after close, frees
    // nothing twice.
    d_->texture = nullptr;
    d_->renderer = nullptr;
    d_->window = nullptr;
    if (d_->sdlStarted) {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Nothing else in the process uses SDL: let it free its drivers too.
        if (SDL_WasInit(0) == 0) SDL_Quit();
        d_->sdlStarted = false;
    }
}

// Returns false when no window is open and after an SDL_QUIT event; that last frame still draws
// its picture.
bool WindowHost::frame() {
    if (!d_->window) return false;
    auto window = keyWindow();
    SDL_Event e;
    bool running = true;
    // Every pending event is handled before the run loop turns, so a press and its release in one
    // frame reach the window in order.
    while (SDL_PollEvent(&e)) {
        // What the person did, as the run summary names it.
        MainWork piece(e.type == SDL_TEXTINPUT || e.type == SDL_KEYDOWN || e.type == SDL_KEYUP ? "a key" : "a touch");
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Only the left button is a finger; dividing by scale turns pixel (200, 100) into
                // point (100, 50).
                if (e.button.button == SDL_BUTTON_LEFT && window) {
                    const Point p{e.button.x / scale(), e.button.y / scale()};
                    d_->fingerDown = true;
                    // SDL's click count becomes the tap count, at least 1.
                    window->touchBegan(kMouseFinger, p, std::max<int>(1, e.button.clicks));
                    if (d_->shiftHeld) {
                        d_->secondDown = true;
                        window->touchBegan(kSecondFinger, d_->mirrored(p));
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                // The mouse point is tracked with no button down too, so the pivot taken when
                // Shift goes down is where the pointer is then.
                d_->mouse = {e.motion.x / scale(), e.motion.y / scale()};
                if (d_->fingerDown && window) {
                    window->touchMoved(kMouseFinger, d_->mouse);
                    if (d_->secondDown) window->touchMoved(kSecondFinger, d_->mirrored(d_->mouse));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // A release counts only after a press this host saw; the second finger ends first,
                // at the mirror of the release point.
                if (e.button.button == SDL_BUTTON_LEFT && d_->fingerDown && window) {
                    const Point p{e.button.x / scale(), e.button.y / scale()};
                    d_->fingerDown = false;
                    if (d_->secondDown) {
                        d_->secondDown = false;
                        window->touchEnded(kSecondFinger, d_->mirrored(p));
                    }
                    window->touchEnded(kMouseFinger, p);
                }
                break;
            case SDL_KEYUP:
                // Releasing Shift ends only the second finger, at the mirror of the last mouse
                // point; the mouse finger stays down.
                if (e.key.keysym.sym == SDLK_LSHIFT || e.key.keysym.sym == SDLK_RSHIFT) {
                    d_->shiftHeld = false;
                    if (d_->secondDown && window) window->touchEnded(kSecondFinger, d_->mirrored(d_->mouse));
                    d_->secondDown = false;
                }
                break;
            case SDL_TEXTINPUT:
                if (window)
                    if (auto input = dynamic_cast<TextInput*>(window->firstResponder())) input->insertText(e.text.text);
                break;
            case SDL_KEYDOWN:
                if (!window) break;
                // Backspace and Return act only on a TextInput first responder; Tab, F5, Shift and
                // the arrows act whatever has focus.
                if (auto input = dynamic_cast<TextInput*>(window->firstResponder())) {
                    if (e.key.keysym.sym == SDLK_BACKSPACE) input->deleteBackward();
                    else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) input->pressReturn();
                }
                if (e.key.keysym.sym == SDLK_TAB) keyboard::pressAccessoryKey();
                if (e.key.keysym.sym == SDLK_F5) window->shake();
                // Auto-repeat is ignored, so holding Shift does not move the pivot to wherever the
                // mouse has gone.
                if ((e.key.keysym.sym == SDLK_LSHIFT || e.key.keysym.sym == SDLK_RSHIFT) && !e.key.repeat) {
                    d_->shiftHeld = true;
                    d_->pivot = d_->mouse;
                }
                // Repeats are ignored, so a held arrow key gives one reading.
                if (!e.key.repeat) holdForKey(e.key.keysym.sym);
                break;
            default:
                break;
        }
    }
    // The app's own work for about a frame.
    RunLoop::current().runFor(seconds(1.0 / 60));
    // The keyboard's extra key shows in the title; the tab key presses it.
    auto key = keyboard::accessoryKey();
    // A title "Demo" with the accessory key "Done" shows "Demo  [Tab: Done]".
    std::string wanted = key ? d_->title + "  [Tab: " + key->title + "]" : d_->title;
    // The window title is set only when its text changes.
    if (wanted != d_->shownTitle) {
        d_->shownTitle = wanted;
        SDL_SetWindowTitle(d_->window, wanted.c_str());
    }
    window = keyWindow();
    // With no key window, events were handled and the run loop ran, but nothing is drawn.
    if (!window) return running;
    MainWork piece("a frame");
    window->layoutIfNeeded();
    ImagePtr img = snapshot(window.get(), scale());
    // A failed snapshot leaves the previous picture on screen and in lastFrame.
    if (!img) return running;
    // Kept for lastFrame, which runWindow writes out as a PNG.
    last_ = img;
    if (!d_->texture || d_->texW != img->pixelWidth() || d_->texH != img->pixelHeight()) {
        if (d_->texture) SDL_DestroyTexture(d_->texture);
        // Bytes R, G, B, A in memory, whatever the machine's byte order.
        d_->texture = SDL_CreateTexture(d_->renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                        img->pixelWidth(), img->pixelHeight());
        d_->texW = img->pixelWidth();
        d_->texH = img->pixelHeight();
    }
    // A texture that could not be made skips drawing; it stays null and is tried again next frame.
    if (d_->texture) {
        // The snapshot's row stride is passed, so rows wider than the pixels copy correctly.
        SDL_UpdateTexture(d_->texture, nullptr, img->bytes(), int(img->bytesPerRow()));
        SDL_SetRenderDrawColor(d_->renderer, 0, 0, 0, 255);
        SDL_RenderClear(d_->renderer);
        // Null rectangles stretch the texture over the whole window.
        SDL_RenderCopy(d_->renderer, d_->texture, nullptr, nullptr);
        SDL_RenderPresent(d_->renderer);
    }
    return running;
}

// Returns 1 when launching fails or no window opens, 2 when a last shot was asked for and not
// written, else the scripts' status.
int runWindow(const std::shared_ptr<ApplicationDelegate>& delegate, const WindowOptions& options) {
    if (!launchAndSettle(delegate)) return 1;
    auto& app = Application::shared();
    WindowHost host;
    if (!host.open()) {
        std::printf("razoz: cannot open a window (see the log line above; SDL_VIDEODRIVER=offscreen runs without a display)\n");
        return 1;
    }
    std::printf("razoz: window open; the mouse is a finger, F5 shakes, the arrow keys turn the phone,\n"
                "       Shift held adds a second finger mirrored about where the mouse was when it went down\n");
    int status = 0;
    int frames = 0;
    bool open = true;
    if (!options.scripts.empty()) {
        // The scripts play in the window: a frame after every step and while a step waits.
        MainWork::setStep("the scripts");
        ScriptRunner runner(options.shotsDir);
        // Each script step draws a frame here; once frame reports the window closed, open stays
        // false, later steps skip frame and the loop below never runs.
        runner.setFrame([&] { return open = open && host.frame(); });
        status = playScripts(runner, options.scripts);
        MainWork::setStep("after the scripts");
    }
    // maxFrames counts frames after the scripts: with maxFrames 3 the loop stops after the third
    // frame that returns true.
    while (open && host.frame()) {
        if (options.maxFrames > 0 && ++frames >= options.maxFrames) break;
    }
    if (!options.lastShotPath.empty()) {
        // No last frame, as when no key window was ever drawn, also gives status 2.
        if (host.lastFrame() && writePngFile(host.lastFrame(), options.lastShotPath))
            std::printf("razoz: wrote %s\n", options.lastShotPath.c_str());
        else
            status = 2;
    }
    // The window closes before the summary prints and the application terminates.
    host.close();
    printLongestWork();
    app.terminate();
    return status;
}

}  // namespace kit::host
