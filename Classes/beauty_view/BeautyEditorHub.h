#pragma once
// What the editor's tool screens need of the editor hub that holds them. The hub
// implements it and hands itself (weakly) to each screen it builds.
class BeautyEditorHub {
public:
    virtual ~BeautyEditorHub() = default;
    // Shows the screen of a tool view number in the hub (9997: the main screen).
    virtual void createView(int number) = 0;
    // Starts the material download worker; nothing to start until materials download.
    virtual void init_thread_download() {}
    // The material managers drop their strips.
    virtual void clear_scroll_and_db_main() {}
};
