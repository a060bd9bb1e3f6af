/*
 * Checks log_text::withoutSecrets, which the cases show replacing the values of credential keys in
 * JSON, XML tags and query strings with "***" while leaving all other text as it was. The first
 * test runs a table of inputs and expected outputs, including keys that only contain a credential
 * word, an empty string and non-ASCII text. The second feeds 200000-character values and checks
 * that they are masked and that the neighbouring id field survives.
 */
#include <gtest/gtest.h>

#include "Classes/posting/model/LogText.h"

TEST(LogText, MasksCredentialValuesAndKeepsTheRest) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({"access_token":"AT-1","uid":"42"})", R"({"access_token":"***","uid":"42"})"},
        {R"({"Token" : "a\"b", "expires_in":3600})", R"({"Token" : "***", "expires_in":3600})"},
        {R"({"refresh_token":12345,"x":1})", R"({"refresh_token":"***","x":1})"},
        {"<xml><result>0000</result><vexa-id>7</vexa-id><pass>pw</pass></xml>",
         "<xml><result>0000</result><vexa-id>7</vexa-id><pass>***</pass></xml>"},
        {"<xml><PASSWORD>pw</PASSWORD></xml>", "<xml><PASSWORD>***</PASSWORD></xml>"},
        {"/User/bind.php?sid=9&name=cook&pass=p%26w&partner=devo", "/User/bind.php?sid=9&name=cook&pass=***&partner=devo"},
        {"oauth_token=T1&oauth_token_secret=S1&user_id=3", "oauth_token=***&oauth_token_secret=***&user_id=3"},
        // Keys that only contain a credential word are not credentials.
        {"passenger=2&bypass=1&tokens_left=3", "passenger=2&bypass=1&tokens_left=3"},
        {R"({"passage":"x"})", R"({"passage":"x"})"},
        {"devoStatusDidSend/error_code, error: 21301, auth faild!", "devoStatusDidSend/error_code, error: 21301, auth faild!"},
        {"", ""},
        {"中文 token=秘密 好", "中文 token=*** 好"},
    };
    // Streaming c.text after the check names the failing input, since the table gives no case
    // index.
    for (const auto& c : cases) EXPECT_EQ(log_text::withoutSecrets(c.text), c.expected) << c.text;
}

TEST(LogText, LongRepliesAreHandled) {
    // Each value is 200000 characters, far longer than a usual reply; the second text also puts an
    // escaped quote in the middle of the value.
    const std::string value(200000, 'a');
    for (const std::string& text : {"{\"access_token\":\"" + value + "\",\"id\":1}",
                                    "{\"access_token\":\"" + value + "\\\"" + value + "\",\"id\":1}",
                                    "<pass>" + value + "</pass><id>1</id>", "pass=" + value + "&id=1"}) {
        const std::string masked = log_text::withoutSecrets(text);
        // Compared without printing the long text on failure.
        EXPECT_TRUE(masked.find(value.substr(0, 10)) == std::string::npos) << masked.size();
        // The trailing id field must still be there, so masking may not swallow everything after
        // the credential.
        EXPECT_TRUE(masked.find("id") != std::string::npos) << masked.size();
    }
}
