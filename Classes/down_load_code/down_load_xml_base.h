#pragma once
// The catalogue fetchers: behind the progress overlay, a worker hands its delegate the
// catalogue it was given, or reads one, and the delegate hears the result on the main thread.
// A fetcher is started once; its worker keeps it alive until the delegate was told.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/HttpOperator/HttpOperator.h"

namespace kit {
class View;
}

class base_delegate {
public:
    virtual ~base_delegate() = default;
};

class down_load_frame_xml_dic_delegate : public virtual base_delegate {
public:
    // The catalogue or none, its "thumb" list or none, and its large icons (frames never
    // have them: none).
    virtual void down_load_frame_xml_over(const std::optional<FrameCatalogue>& dic,
                                          const std::vector<std::string>* thumb,
                                          const std::vector<std::string>* big_thumb) {
        (void)dic;
        (void)thumb;
        (void)big_thumb;
    }
};

class down_load_decorate_xml_dic_delegate : public virtual base_delegate {
public:
    virtual void down_load_decorate_xml_over(const std::optional<DecorateCatalogue>& dic,
                                             const std::vector<std::string>* thumb,
                                             const std::vector<std::string>* big_thumb) {
        (void)dic;
        (void)thumb;
        (void)big_thumb;
    }
};

// The free-collage frames' fetcher tells this one. The frame catalogue carries no
// "decorate_thumb" or "decorate_big_thumb" lists, so both lists come as none.
class down_load_freepuzzle_xml_dic_delegate : public virtual base_delegate {
public:
    virtual void down_load_freepuzzle_xml_over(const std::optional<FrameCatalogue>& dic,
                                               const std::vector<std::string>* thumb,
                                               const std::vector<std::string>* big_thumb) {
        (void)dic;
        (void)thumb;
        (void)big_thumb;
    }
};

class down_load_xml_base : public std::enable_shared_from_this<down_load_xml_base> {
public:
    virtual ~down_load_xml_base() = default;
    void setDelegate(std::weak_ptr<base_delegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<base_delegate> delegate() const { return delegate_.lock(); }
    // Shows the overlay and starts the worker; returns at once. Main thread.
    virtual void start() {}

protected:
    // The common run: overlay, `deal` on a worker, `end` on the main thread (waited for).
    void run();
    virtual void deal() = 0;
    virtual void end() = 0;
    std::shared_ptr<kit::View> alter_view;

private:
    std::weak_ptr<base_delegate> delegate_;
};

class down_load_frame_xml_dic : public down_load_xml_base {
public:
    // init_with_xml: the catalogue the manager holds, or none to read the frame catalogue.
    static std::shared_ptr<down_load_frame_xml_dic> init_with_xml(std::optional<FrameCatalogue> dic);
    explicit down_load_frame_xml_dic(std::optional<FrameCatalogue> dic) : _xml_dic(std::move(dic)) {}
    // The frame catalogue's address on the material host.
    static std::string catalogueUrl();
    void start() override { run(); }

private:
    void deal() override;
    void end() override;
    bool given_ = false;
    std::optional<FrameCatalogue> _xml_dic;
};

class down_load_decorate_xml_dic : public down_load_xml_base {
public:
    // init_with_xml:with_xml_str: — none when the catalogue URL is empty.
    static std::shared_ptr<down_load_decorate_xml_dic> init_with_xml(std::optional<DecorateCatalogue> dic,
                                                                     const std::string& url);
    down_load_decorate_xml_dic(std::optional<DecorateCatalogue> dic, std::string url)
        : _xml_str(std::move(url)), _xml_dic(std::move(dic)) {}
    void start() override { run(); }

private:
    void deal() override;
    void end() override;
    const std::string _xml_str;
    std::optional<DecorateCatalogue> _xml_dic;
};

// The free-collage frames: the frame format, read from the free-collage host.
class down_load_freepuzzle_xml_dic : public down_load_xml_base {
public:
    // init_with_xml: the catalogue held, or none to read it.
    static std::shared_ptr<down_load_freepuzzle_xml_dic> init_with_xml(std::optional<FrameCatalogue> dic);
    explicit down_load_freepuzzle_xml_dic(std::optional<FrameCatalogue> dic) : _xml_dic(std::move(dic)) {}
    void start() override { run(); }

private:
    void deal() override;
    void end() override;
    bool given_ = false;
    std::optional<FrameCatalogue> _xml_dic;
};
