#pragma once
// Local copies of the service's recommended-apps lists, one per class ("1", "2", "3"), each
// with a thumbnail per entry. A run fetches the classes in order, skips a list whose reply has
// the digest stored for it, keeps each list as a keyed archive in Documents
// ("recommand_<class>.rtf") and then downloads the missing thumbnails one by one into
// Documents/recommand_img. Everything runs on the main thread in the request callbacks; at
// most one list request and one thumbnail request are in flight.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class HttpRequest;
}  // namespace kit

class VexaRecommandDelegate {
public:
    virtual ~VexaRecommandDelegate() = default;
    // A thumbnail was stored.
    virtual void getRecommandFinished() {}
};

class VexaRecommand : public std::enable_shared_from_this<VexaRecommand> {
public:
    // "name", "link", "pic_url", "type", "id", "info" and, once its thumbnail is stored, "pic_uri".
    using Entry = std::map<std::string, std::string>;

    static constexpr double kTimeOutSeconds = 90;
    static constexpr int kMaxRetry = 2;  // failures tolerated before a phase ends
    static constexpr const char* kListPath = "Recommend/app_list.php";

    // Made on first use under a lock.
    static std::shared_ptr<VexaRecommand> shareInstant();
    // Forgets the shared instance; one whose callback is running lives until that callback returns.
    static void releaseInstant();

    VexaRecommand();
    ~VexaRecommand();
    VexaRecommand(const VexaRecommand&) = delete;
    VexaRecommand& operator=(const VexaRecommand&) = delete;

    void reset();
    void start_get_recommand();
    void get_recommand_inter();
    void get_recommand(const std::string& type);
    // Every stored entry, over the classes in order, whose thumbnail is not stored.
    std::vector<Entry> get_nopic_recommand_info() const;
    void get_recommand_pic();

    static std::optional<std::string> getRecommandXMLMd5(const std::string& type);
    static void saveRecommandXMLMd5(const std::string& type, const std::string& md5);
    // With the write flag, archives the entries (atomically) to the class's file; then reads
    // the file back: nothing when it cannot be read.
    static std::optional<std::vector<Entry>> syncRecommandInfo(const std::optional<std::vector<Entry>>& entries,
                                                               const std::string& type, bool write);
    // Documents/recommand_<class>.rtf; nothing for a class that is no plain name.
    static std::optional<std::string> archivePath(const std::string& type);
    static std::string getRecommandImgFolder();
    // "<class>_<id>.jpg" ("(null)" for a missing id): the thumbnail's file name.
    static std::string thumbnailName(const Entry& entry);
    // The entries of one list reply, in item order; nothing when it is no XML.
    static std::optional<std::vector<Entry>> parseList(const std::string& body, const std::string& type);

    void setDelegate(std::weak_ptr<VexaRecommandDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<VexaRecommandDelegate> delegate() const { return delegate_.lock(); }

    bool progress_in_get_pic() const { return progress_in_get_pic_; }
    bool in_progress() const { return in_progress_; }
    int curr_type_idx() const { return curr_type_idx_; }
    int retry() const { return retry_; }
    const std::vector<std::string>& all_type() const { return all_type_; }
    const std::optional<std::vector<Entry>>& nopic_recommand() const { return nopic_recommand_; }
    // True once the run has ended by releasing the instance (tests).
    bool finished() const { return finished_; }

private:
    void getRecommandFinished(kit::HttpRequest& r);
    void getRecommandFailed(int status);
    void getPicFinished(kit::HttpRequest& r);
    void getPicFailed();
    // The next class, or the thumbnails after the last one.
    void advance();
    // Leaves out the waiting entries whose thumbnail could not get a plain file name.
    void dropUnnamable();
    void endRun();

    bool progress_in_get_pic_ = false;
    std::shared_ptr<kit::HttpRequest> request_;
    bool in_progress_ = false;
    int curr_type_idx_ = 0;
    std::optional<std::vector<Entry>> nopic_recommand_;
    std::vector<std::string> all_type_{"1", "2", "3"};
    std::shared_ptr<kit::HttpRequest> pic_request_;
    int retry_ = 0;
    std::weak_ptr<VexaRecommandDelegate> delegate_;
    bool finished_ = false;
};
