#pragma once
// The own-community post upload: one multipart POST to the upload host's
// "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php", one report per upload.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kit {
class HttpRequest;
}

class SendStateDelegate {
public:
    virtual ~SendStateDelegate() = default;
    virtual void sendStateOK(const std::string& clientId, const std::string& blogId) = 0;
    virtual void sendStateFail(const std::string& clientId) = 0;
};

class SendStateEngine : public std::enable_shared_from_this<SendStateEngine> {
public:
    static constexpr const char* kPath = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php";
    static constexpr const char* kOlderPath = "DizeVude/send_blog.php";
    static constexpr double kTimeOutSeconds = 120;

    static std::shared_ptr<SendStateEngine> initWithId(std::string clientId, std::weak_ptr<SendStateDelegate> delegate);
    ~SendStateEngine();

    // Starts the upload and returns at once; a previous upload of this engine is dropped
    // without a report. Empty optional fields are left out; empty picture bytes send no file.
    void zorazPost(const std::string& uid, const std::string& resid, const std::string& cid,
                   const std::string& content, const std::string& type, const std::string& imageData,
                   const std::string& sendTime, const std::string& tagTime, const std::string& location,
                   const std::string& topic, const std::string& event);
    // The older form: the cellular API host's "DizeVude/send_blog.php", no restaurant id, and the
    // picture named after a random number. Reports as zorazPost does.
    void send(const std::string& uid, const std::string& cid, const std::string& content, const std::string& type,
              const std::string& imageData, const std::string& sendTime, const std::string& tagTime,
              const std::string& location, const std::string& topic, const std::string& event);
    // Stops the upload in progress without a report.
    void cancel();
    bool isUploading() const { return request_ != nullptr; }

    const std::string& clientId() const { return clientId_; }
    void setClientId(std::string id) { clientId_ = std::move(id); }
    std::shared_ptr<SendStateDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SendStateDelegate> d) { delegate_ = std::move(d); }

    // Success: status 200, a document whose root has "result" "0000" and a non-empty "blog-id".
    static bool isAccepted(int status, const std::string& body, std::string* blogId);

private:
    SendStateEngine() = default;
    // One upload: the fixed fields, the optional ones only when non-empty, then the picture.
    void upload(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::vector<std::pair<std::string, std::string>>& optionalFields, const std::string& imageData,
                const std::string& fileName);
    void finished(int status, const std::string& body, const std::string& clientId);
    void failed(const std::string& clientId);

    std::shared_ptr<kit::HttpRequest> request_;
    std::string clientId_;
    std::weak_ptr<SendStateDelegate> delegate_;
};
