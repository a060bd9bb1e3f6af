/*
 * Checks ShellXml's reply parser on three points. Any document type declaration or undeclared
 * entity makes parse return nothing. Predefined and numeric character references still decode in
 * both text and attributes. Text read out of one parsed document through select and selectNodes is
 * capped in total, with each new parse getting a fresh allowance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/base/ShellXml.h"

namespace {

// Ten levels of ten references each: 10^9 copies of "lol" once expanded.
std::string entityBomb() {
    // The nesting is built as text, so the reply stays small while the only reference in its body
    // is &l9;.
    std::string dtd = "<!DOCTYPE xml [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) dtd += "&l" + std::to_string(level - 1) + ";";
        dtd += "\">";
    }
    return "<?xml version=\"1.0\"?>" + dtd + "]><xml><result>0000</result><topic><item>&l9;</item></topic></xml>";
}

// Each case but the last declares a document type: internal, external, empty or an expansion
// chain. The last uses an entity that was never declared. All must fail, whatever the declaration
// holds.
TEST(ShellXmlTest, RepliesThatDeclareADocumentTypeAreRefused) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"entity expansion", entityBomb()},
        {"one entity", "<!DOCTYPE xml [<!ENTITY e \"x\">]><xml><result>&e;</result></xml>"},
        {"external entity", "<!DOCTYPE xml [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><xml><a>&e;</a></xml>"},
        {"external subset", "<!DOCTYPE xml SYSTEM \"http://127.0.0.1:1/x.dtd\"><xml><result>0000</result></xml>"},
        {"empty document type", "<!DOCTYPE xml><xml><result>0000</result></xml>"},
        {"undeclared entity", "<xml><result>&e;</result></xml>"},
    };
    for (const auto& [name, reply] : cases) EXPECT_FALSE(ShellXml::parse(reply).has_value()) << name;
}

TEST(ShellXmlTest, PredefinedAndCharacterReferencesStillRead) {
    // The attribute mixes a named reference with a hexadecimal one, and the text mixes two named
    // references with a decimal one.
    auto doc = ShellXml::parse("<xml><a t=\"&lt;&#x4E2D;\">&amp;&quot;&#25991;</a></xml>");
    ASSERT_TRUE(doc);
    const auto found = doc->select("//a");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "&\"文");
    EXPECT_EQ(found[0].attributes.at("t"), "<中");
}

TEST(ShellXmlTest, TextReadOutIsBoundedByTheReply) {
    // 200 nested elements around 64 KiB of text: each element's text is all of it, so reading
    // every element would hand out 200 times the reply.
    std::string reply = "<xml>";
    for (int i = 0; i < 200; ++i) reply += "<n>";
    reply += std::string(64 * 1024, 'x');
    for (int i = 0; i < 200; ++i) reply += "</n>";
    reply += "</xml>";
    auto doc = ShellXml::parse(reply);
    ASSERT_TRUE(doc);

    // Both access paths are summed, so the allowance must cover select and selectNodes together.
    // Unbounded, 400 reads of 65536 characters would total 26,214,400. The reply is 66,947 bytes,
    // so the cap here is 16 × 66,947 + 1,048,576 = 2,119,728.
    size_t total = 0;
    for (const auto& element : doc->select("//n")) total += element.text.size();
    for (const auto& node : doc->selectNodes("//n")) total += node.text().size();
    EXPECT_GT(total, reply.size());  // what fits is still read
    EXPECT_LE(total, 16 * reply.size() + (1u << 20));

    // A fresh parse has its own allowance.
    auto again = ShellXml::parse(reply);
    ASSERT_TRUE(again);
    // The first element's text comes back at the full 65,536 characters, so the earlier reads did
    // not use up this document's allowance.
    EXPECT_EQ(again->firstText("//xml/n")->size(), 64u * 1024);
}

}  // namespace
