// The settings that point an app home at the local demo service: scripts/service-settings.json,
// which scripts/run fills in, and the README's hand-written copy of it. They must agree, and
// together name every service address the app would otherwise take from its built-in hosts.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "Classes/ExceptionReportting/RuntimeReportting.h"
#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Settings.h"
#include "tests/support/TempHome.h"

namespace {

using Values = std::map<std::string, std::string>;

std::string sourceFile(const std::string& relative) {
    auto text = kit::files::read(std::string(RAZOZ_SOURCE_DIR) + "/" + relative);
    EXPECT_TRUE(text) << relative;
    return text.value_or("");
}

// A JSON object of texts as a map; a value that is not a text fails the test.
Values textObject(const std::string& json, const std::string& what) {
    Values out;
    auto doc = nlohmann::json::parse(json, nullptr, false);
    EXPECT_TRUE(!doc.is_discarded() && doc.is_object()) << what << " is not a JSON object";
    if (doc.is_discarded() || !doc.is_object()) return out;
    for (auto& [key, value] : doc.items()) {
        EXPECT_TRUE(value.is_string()) << what << ": " << key;
        if (value.is_string()) out[key] = value.get<std::string>();
    }
    return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first ```json block after the heading.
std::string jsonBlockAfter(const std::string& markdown, const std::string& heading) {
    const size_t section = markdown.find(heading);
    if (section == std::string::npos) return "";
    const std::string fence = "```json\n";
    const size_t start = markdown.find(fence, section);
    if (start == std::string::npos) return "";
    const size_t end = markdown.find("\n```", start + fence.size());
    if (end == std::string::npos) return "";
    return markdown.substr(start + fence.size(), end - start - fence.size());
}

bool namesBuiltInService(const std::string& value) {
    return value.find("razoz.cn") != std::string::npos || value.find("zoraz.cn") != std::string::npos ||
           value.find("://") != std::string::npos;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kTemplate = "scripts/service-settings.json";

}  // namespace

TEST(ServiceSettings, TheReadmeShowsWhatTheRunScriptWrites) {
    const std::string filled = replaced(replaced(sourceFile(kTemplate), "@HOST@", "127.0.0.1:8080"), "@PICTURES@",
                                        "/path/to/pictures");
    const Values expected = textObject(filled, kTemplate);
    ASSERT_FALSE(expected.empty());
    const std::string block = jsonBlockAfter(sourceFile("README.md"), "## The local service by hand");
    ASSERT_FALSE(block.empty()) << "README.md has no json block under \"The local service by hand\"";
    EXPECT_EQ(textObject(block, "README.md's settings"), expected);
    // The run script writes this file, not a copy of its own.
    EXPECT_NE(sourceFile("scripts/run").find(kTemplate), std::string::npos);
}

TEST(ServiceSettings, EveryServiceAddressPointsAtTheLocalService) {
    razoz::test::TempHome home;
    const Values demo = textObject(sourceFile(kTemplate), kTemplate);
    ASSERT_FALSE(demo.empty());
    for (const auto& [key, value] : demo) {
        SCOPED_TRACE(key);
        // Addresses go to the service the placeholder names, or stay on loopback.
        if (namesBuiltInService(value)) {
            EXPECT_NE(value.find("@HOST@"), std::string::npos) << value;
        }
        EXPECT_EQ(value.find("razoz.cn"), std::string::npos) << value;
    }

    // Addresses the app keeps only as identifiers: the outside networks' service compares the
    // redirect addresses with the defaults, and the event log's mailbox is reached only through
    // the relay. Nothing is fetched from them.
    const std::set<std::string> identifiers = {kit::Settings::kDevoRedirectUri, kit::Settings::kTencentCallbackUrl,
                                               RuntimeReportting::kSmtpMailboxSetting};
    HttpOperator::registerSettings();
    std::set<std::string> needed = {GoogleMapViewController::kMapsHostKey, kit::Settings::kStoreHost,
                                    kit::Settings::kStoreId, kit::Settings::kSmtpRelay};
    for (const auto& [key, value] : kit::Settings::shared().all()) {
        if (identifiers.count(key)) continue;
        const bool addressKey = endsWith(key, "Host") || endsWith(key, "Scheme") || endsWith(key, "Url") ||
                                endsWith(key, "Urls") || endsWith(key, "Relay");
        if (addressKey || namesBuiltInService(value)) needed.insert(key);
    }
    for (const auto& key : needed) EXPECT_TRUE(demo.count(key)) << key << " is missing from " << kTemplate;
}
