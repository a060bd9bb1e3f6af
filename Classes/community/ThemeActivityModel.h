#pragma once
// A community topic as the topic list reply gives it; every field starts empty.
#include <string>

class ThemeActivityModel {
public:
    std::string resID;     // restaurant the topic is tied to
    std::string resName;
    std::string topicId;
    std::string title;
    std::string content;
    std::string endTime;   // as the service sends it
    std::string join;      // members who took part
    std::string click;     // followers
    std::string imageUrl;
    std::string keyword;   // without "#" marks
};
