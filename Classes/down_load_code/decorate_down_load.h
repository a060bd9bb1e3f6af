/*
 * Declares the decoration download jobs and the delegate interfaces they report to. Each delegate
 * derives virtually from down_load_base_delegate, so one manager can implement all four and still
 * have a single base, and every callback does nothing by default. decorate_tubiao_down_load
 * fetches only the icon. decorate_down_load_super_base also fetches the big picture, and its three
 * subclasses differ in which delegate they report to.
 */
#pragma once
// The decoration and collage-background downloaders: the icon alone, or the icon and the
// item's full picture, stored as "big_" and the key (not fetched again once it is there).
#include <string>

#include "Classes/down_load_code/down_load_base.h"

// Only success is reported here; a failed icon download reports nothing.
class decorate_tubiao_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void down_load_decorate_tubiao_success(const std::string& key) { (void)key; }
};
class decorate_sub_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void decorate_down_load_succece(const std::string& key) { (void)key; }
    virtual void decorate_down_load_fail(const std::string& key) { (void)key; }
};
class decorate_youhuo_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void decorate_youhuo_down_load_succece(const std::string& key) { (void)key; }
    virtual void decorate_youhuo_down_load_fail(const std::string& key) { (void)key; }
};
// There is no failure callback: the power job's failure goes to down_load_base's own
// down_load_fail.
class decorate_power_down_load_delegate : public virtual down_load_base_delegate {
public:
    virtual void decorate_power_down_load_succece(const std::string& key) { (void)key; }
};

class decorate_tubiao_down_load : public down_load_base {
public:
    using down_load_base::down_load_base;
    void down_load() override;
};

class decorate_down_load_super_base : public down_load_base {
public:
    // The prefix of the full picture's stored name: for key "a.png" the picture is kept as
    // "big_a.png".
    static constexpr const char* kBigPrefix = "big_";
    using down_load_base::down_load_base;
    void down_load() override;
};

class decorate_down_load : public decorate_down_load_super_base {
public:
    using decorate_down_load_super_base::decorate_down_load_super_base;
    using down_load_base::down_load_success;
    void down_load_success(const std::string& key) override;
    void down_load_fail(const std::string& key) override;
};

class decorate_youhuo_down_load : public decorate_down_load_super_base {
public:
    using decorate_down_load_super_base::decorate_down_load_super_base;
    using down_load_base::down_load_success;
    void down_load_success(const std::string& key) override;
    void down_load_fail(const std::string& key) override;
};

class decorate_power_down_load : public decorate_down_load_super_base {
public:
    using decorate_down_load_super_base::decorate_down_load_super_base;
    using down_load_base::down_load_success;
    void down_load_success(const std::string& key) override;
};
