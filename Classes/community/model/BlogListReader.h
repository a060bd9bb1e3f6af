#pragma once
// The one reader of post-list replies: root "xml" with "result", "total" and one "state"
// element per post. The feed screens inherit it (so it is BlogListViewController's
// parseBlogList); the member pages call it directly without the feed engine.
#include <string_view>
#include <vector>

#include "Classes/community/model/MiniBlog.h"

class BlogListReader {
public:
    // Appends the reply's posts to `array` in document order and stores its total: 0 on
    // success; -1 when the result is not "0000" (missing included); -2 when the text is not
    // one well-formed XML document. On -1 and -2 neither the list nor the total changes.
    // Of each post's children the first of a name counts; a missing one leaves its field
    // absent. A negative total keeps `total`; an absent or non-numeric one stores 0.
    static int parseBlogList(std::string_view reply, std::vector<MiniBlogPtr>& array, int& total);
    // The same, and the reply's result text ("" when missing) whenever the text is one
    // well-formed XML document, so that a caller who answers other results reads it once.
    static int parseBlogList(std::string_view reply, std::vector<MiniBlogPtr>& array, int& total, std::string& result);
};
