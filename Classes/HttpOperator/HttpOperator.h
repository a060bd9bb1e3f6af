#pragma once
// The request utility of the material packs: the two catalogue readers (frames, and
// decorations and collage backgrounds), the file fetch every material download goes through,
// MD5 and UUID helpers, and a set of service requests nothing in use calls (login,
// registration, uploads, the share agent, push tokens, recommended apps).
//
// The readers and the file fetch block their caller up to their time-out and are called on
// worker threads only; each caller makes its own utility. The asynchronous requests report
// exactly once to the delegate, on the run loop of the thread that started them.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Value.h"

namespace kit {
class HttpRequest;
}

// What a frame catalogue lists, one entry per usable item in catalogue order: one index
// addresses one frame in every list.
struct FrameCatalogue {
    std::vector<std::string> thumb;
    std::vector<std::string> name;
    std::vector<std::string> frameID;
    std::vector<std::string> tj_id;
    std::vector<kit::Value> framedownloadno;    // "no", text or number as the catalogue gives it
    std::vector<kit::Value> framedownloadtype;  // "type", likewise
    std::map<int, std::vector<std::string>> rec;  // item index -> its files ("img"), in order

    bool operator==(const FrameCatalogue&) const = default;
};

// What a decoration or collage-background catalogue lists.
struct DecorateCatalogue {
    std::vector<std::string> decorate_tjid;
    std::vector<std::string> decorate_thumb;
    std::vector<std::string> decorate_pic;  // the first "pic" of each item: its full picture
    std::vector<kit::Value> decorate_no;
    std::vector<kit::Value> decorate_type;
    std::vector<std::string> decorate_name;  // only the items that have a name
    std::vector<std::string> decorate_big_thumb;  // always empty

    bool operator==(const DecorateCatalogue&) const = default;
};

// The asynchronous results; every operation is optional.
class HttpOperatorDelegate {
public:
    virtual ~HttpOperatorDelegate() = default;
    virtual void uploadFinished(kit::HttpRequest&) {}
    virtual void uploadFailed(kit::HttpRequest&) {}
    virtual void shareagentSendFinished(kit::HttpRequest&, long long /*caseId*/) {}
    virtual void shareagentSendFail(kit::HttpRequest&, int /*code*/) {}
    // 0 saved, 4000 refused, the status when not 200, -2 without a reply.
    virtual void applepushSavetokenFinish(int /*code*/) {}
    virtual void get_vexarecommendFinish(const kit::Value& /*list*/) {}
};

class HttpOperator : public std::enable_shared_from_this<HttpOperator> {
public:
    // Settings this utility owns; each host carries its scheme ("http://host:port").
    static constexpr const char* kAlbumUploadHostSetting = "albumUploadHost";
    static constexpr const char* kFreeCollageHostSetting = "freeCollageHost";
    static constexpr const char* kUserIdHashPrefixSetting = "userIdHashPrefix";  // 10 characters
    // The old XML frame catalogues: three addresses, comma-separated, and the greeting cards'.
    static constexpr const char* kFramesXmlUrlsSetting = "framesXmlUrls";
    static constexpr const char* kFestivalFramesXmlUrlSetting = "festivalFramesXmlUrl";
    // Registers their defaults (kept when set); every entry point calls it.
    static void registerSettings();

    // The free-collage frame catalogue: freeCollageHost + "/vexa_frames_i/frame_update160.json".
    static std::string freeCollageCatalogueUrl();

    static constexpr double kFrameCatalogueTimeOut = 15;
    static constexpr double kDecorateCatalogueTimeOut = 5;
    static constexpr double kFileTimeOut = 80;
    static constexpr double kCatalogueCacheLifetime = 259200;  // three days

    static std::shared_ptr<HttpOperator> create();
    HttpOperator();
    ~HttpOperator();
    HttpOperator(const HttpOperator&) = delete;
    HttpOperator& operator=(const HttpOperator&) = delete;

    // --- catalogues and files (blocking)
    // Nothing without a network (err_msg unchanged), on a failed request ("请求超时" or
    // "其他错误") or a body whose length is not the Content-Length it declares; empty lists
    // for a body that is not a frame catalogue.
    std::optional<FrameCatalogue> translate_vexa_camera_frame_JSON(const std::string& url);
    std::optional<FrameCatalogue> translate_vexa_camera_frame_check_JSON(const std::string& url);
    // The same for a decoration catalogue ("没有网络" without a network, tested before the
    // cache); a reply that parsed as a catalogue is cached three days under the URL's MD5.
    std::optional<DecorateCatalogue> translate_beauty_decorate_class_not_check_JSON(const std::string& url);
    // The catalogue readers on a body: a frame catalogue's lists (empty for a body that is not
    // one) and a decoration catalogue (nothing for a body that is not one, which is not cached).
    static FrameCatalogue parseFrameCatalogue(const std::string& body);
    static std::optional<DecorateCatalogue> parseDecorateCatalogue(const std::string& body);
    // The body of a 200 reply; empty bytes on any failure. Cancels this utility's previous fetch.
    std::string notCheckNetStateDownLoad(const std::string& url);
    // The same after a network test: offline, the alert "网络" and empty bytes.
    std::string downLoad(const std::string& url);
    // The old XML frame catalogue at one of the configured addresses: "ids", "tj_ids",
    // "longs", "names", "thumbs", "sizes" lists and "rec" (index -> files); empty for any other
    // address or a failed request; nothing without a network.
    std::optional<kit::Value> translateFramesXML(const std::string& url);
    // The greeting-card frames at the configured address; nothing offline (with the alert)
    // or on failure.
    std::optional<kit::Value> glemoraTranslateFestivalFramesXML();

    // Lower-case hex MD5 of the bytes; a new UUID in its 36-character form.
    static std::string md5Hash(std::string_view bytes);
    static std::string _createUUID();
    // The process-wide utility, made on first use; release drops it.
    static std::shared_ptr<HttpOperator> shareInstant();
    static void releaseInstant();

    // --- service requests (synchronous: 0 success, 4000 refused, the status when not 200,
    // -1 for missing arguments, -2 when no reply came at all, so that a dead connection never
    // reads as success)
    int vexa_mblog_login_sync(const std::string& uidOrName, const std::string& pwd, int loginType);
    int vexa_mblog_login_sync(const std::string& uid, const std::string& pwd) { return vexa_mblog_login_sync(uid, pwd, 1); }
    int vexa_mblog_login_username_sync(const std::string& name, const std::string& pwd) {
        return vexa_mblog_login_sync(name, pwd, 0);
    }
    int vexa_mblog_reg_sync(const std::string& email, const std::string& pwd, const std::string& nick,
                            const std::string& sex, const std::string& lid, const std::string& sign,
                            const std::optional<std::string>& iconJpeg, std::string* vexaId);
    static std::vector<std::string> vexa_mblog_get_topic_sync();
    int vexa_get_shareagent_state_sync();
    int vexa_get_caseinfo_sync(const std::vector<std::string>* caseIds, std::map<std::string, kit::Value>* caseInfos);
    kit::Value translateRecommendAPPXML(const std::string& url, int cls);

    // --- service requests (asynchronous)
    void vexa_mblog_send_async(const std::string& uid, const std::string& pwdMd5, const std::string& cid,
                               const std::string& content, const std::string& type,
                               const std::optional<std::string>& imageData, const std::string& sendTime,
                               const std::string& tagTime, const std::string& location, const std::string& topic,
                               const std::string& fileName);
    void vexa_album_send_async(const std::string& userId, const std::string& title, const std::string& tagName,
                               const std::string& description, const std::string& setName, const std::string& itemType,
                               const std::string& imagePath);
    void vexa_shareagent_saveoauth_async(const std::string& accessToken, const std::string& accessTokenSecret,
                                         const std::string& partner, const std::string& uid,
                                         const std::string& vexaId);
    void vexa_shareagent_send_async(const std::string& oauthJsonToken, const std::string& content,
                                    const std::optional<std::string>& imageData, const std::string& imagePath,
                                    const std::string& lat, const std::string& lon, const std::string& vexaId,
                                    const std::string& atWho);
    int vexa_stop_send_case_async(const std::string& caseId);
    int vexa_apple_push_tokensave_async(const std::string& cid, const std::string& uid, const std::string& token);
    int vexa_get_vexarecommend_async(const std::string& cid);

    // Multiplies this utility's time-outs (tests shorten them; 1 otherwise).
    void setTimeOutScale(double scale);

    // --- fields
    std::string err_msg() const;
    void setErr_msg(std::string text);
    std::string clientId() const;
    void setClientId(std::string id);
    std::string login_vexa_id() const;
    void setLogin_vexa_id(std::string id);
    void setDelegate(std::weak_ptr<HttpOperatorDelegate> delegate);

    // Reply handlers of the asynchronous requests (public for the requests' callbacks).
    void uploadFinished(kit::HttpRequest& request);
    void albumUploadFinished(kit::HttpRequest& request);
    void shareagentSendFinished(kit::HttpRequest& request);
    void TokenSaveFinish(kit::HttpRequest& request);
    void RecommendFinish(kit::HttpRequest& request);

    // Where the service requests go: API base (Wi-Fi or cellular host), upload base.
    static std::string apiBase();
    static std::string uploadBase();
    static std::string albumUploadUrl();

private:
    std::shared_ptr<HttpOperatorDelegate> delegateLocked() const;
    double timeOutScale() const;
    // A started asynchronous form request held as `form_req` (the previous one cancelled).
    void startForm(const std::shared_ptr<kit::HttpRequest>& request, void (HttpOperator::*onDone)(kit::HttpRequest&),
                   void (HttpOperator::*onFail)(kit::HttpRequest&));
    void startPlain(const std::shared_ptr<kit::HttpRequest>& request, void (HttpOperator::*onDone)(kit::HttpRequest&),
                    void (HttpOperator::*onFail)(kit::HttpRequest&));
    void reportUploadFailed(kit::HttpRequest& request);
    void reportShareagentFailed(kit::HttpRequest& request);
    void logOnly(kit::HttpRequest& request);

    mutable std::mutex mutex_;  // guards every field below (readers run on worker threads)
    std::shared_ptr<kit::HttpRequest> request;
    std::shared_ptr<kit::HttpRequest> form_req;
    std::string err_msg_;
    std::string clientId_;
    std::string login_vexa_id_;
    std::weak_ptr<HttpOperatorDelegate> delegate_;
    double timeOutScale_ = 1;
};
