#pragma once
// The frame downloaders: the icon alone, or the icon and the frame's files. Piece files
// ("up_", "center_", "down_", "bf_") are stored as that prefix and the key; any other file is
// a whole-frame picture stored under its aspect code and the key. The piece-kind flag they
// report counts the files written: "1" for 7 or 9, "2" for 4, "0" otherwise.
#include <string>

#include "Classes/down_load_code/down_load_base.h"

class frame_tubiao_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void down_load_frame_tubiao_success(const std::string& key) { (void)key; }
};
class frame_sub_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void frame_down_load_succece(const std::string& key, const std::string& flag) {
        (void)key;
        (void)flag;
    }
    virtual void frame_down_load_fail(const std::string& key) { (void)key; }
};
class frame_youhuo_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void frame_youhuo_down_load_succece(const std::string& key, const std::string& flag) {
        (void)key;
        (void)flag;
    }
    virtual void frame_youhuo_down_load_fail(const std::string& key) { (void)key; }
};
class frame_power_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void frame_power_down_load_succece(const std::string& key, const std::string& flag) {
        (void)key;
        (void)flag;
    }
};

// The icon only; a missing or short icon ends it silently.
class frame_tubiao_down_load : public down_load_base {
public:
    using down_load_base::down_load_base;
    void down_load() override;
};

class frame_down_load_super_base : public down_load_base {
public:
    using down_load_base::down_load_base;
    void down_load() override;
    // The piece-kind flag for a number of files written.
    static std::string pieceKindFlag(int written);
    // Where a fetched file goes: its prefix and the key, or its aspect code and the key.
    static std::string storedName(const std::string& name, const std::string& key, const std::string& bytes);
};

// A frame not listed before.
class frame_down_load : public frame_down_load_super_base {
public:
    using frame_down_load_super_base::frame_down_load_super_base;
    using down_load_base::down_load_success;
    void down_load_success(const std::string& key, const std::string& flag) override;
    void down_load_fail(const std::string& key) override;
};

// A listed-only frame; its success always reports "0".
class frame_youhuo_down_load : public frame_down_load_super_base {
public:
    using frame_down_load_super_base::frame_down_load_super_base;
    using down_load_base::down_load_success;
    void down_load_success(const std::string& key, const std::string& flag) override;
    void down_load_fail(const std::string& key) override;
};

class frame_power_down_load : public frame_down_load_super_base {
public:
    using frame_down_load_super_base::frame_down_load_super_base;
    using down_load_base::down_load_success;
    void down_load_success(const std::string& key, const std::string& flag) override;
};
