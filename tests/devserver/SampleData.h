/*
 * Builds one DemoData by hand so that tests can predict answers: three cities, two districts,
 * three areas, six cuisines and fourteen restaurants from a table. Place keys nest by prefix. A
 * city key has 9 digits, a district key adds 3 to make 12, and an area key adds 3 more to make 15.
 * A restaurant's city is always the first 9 digits of its place key. Positions are set only by
 * moving a restaurant north of one shared centre, so each distance follows from its latitude
 * alone.
 */
#pragma once
// A small catalogue whose answers can be worked out by hand.
//
// 上海 (centre 31.2304, 121.4737): district 黄浦区 with the areas 人民广场, 南京东路 (no
// restaurants) and 新天地; district 徐汇区 without areas. 广州 has no districts; 北京 has no
// centre. Restaurants 1..5 stand due north of the centre at 0.002, 0.004, 0.008, 0.012 and
// 0.02 degrees (about 222, 445, 890, 1334 and 2224 m), 6 has no position, 7..12 are 11 km
// away; 13 and 14 are in 广州.
#include <optional>
#include <string>

#include "tools/devserver/DemoData.h"

namespace razoz::test {

// The same centre is used as 上海's city position and as the origin for every restaurant's latitude.
inline constexpr double kCentreLat = 31.2304, kCentreLong = 121.4737;

inline devserver::DemoData sampleData() {
    using namespace devserver;
    DemoData d;
    // 北京 has no coordinates, which gives tests a city with no centre.
    d.cities = {{"101001001", "北京", std::nullopt, std::nullopt, true},
                {"101003001", "上海", kCentreLat, kCentreLong, true},
                {"101029001", "广州", 23.1291, 113.2644, true}};
    d.districts = {{"101003001001", "黄浦区", "101003001"}, {"101003001002", "徐汇区", "101003001"}};
    d.areas = {{"101003001001001", "人民广场", "101003001001"},
               {"101003001001002", "南京东路", "101003001001"},
               {"101003001001003", "新天地", "101003001001"}};
    d.cuisines = {{"104001", "全部"}, {"104002", "粤菜"}, {"104003", "川菜"}, {"104015", "西餐"},
                  {"104017", "快餐简餐"}, {"104018", "小吃"}};

    // A compact table row. The C strings are copied into std::string fields of DemoRestaurant in
    // the loop below.
    struct Row {
        const char *id, *title, *place, *area, *cuisine, *dish, *average, *discount, *vouch, *pepsi, *service,
            *blogCnt, *maindish, *address, *style;
        std::optional<double> north;  // degrees north of the centre
    };
    const Row rows[] = {
        {"1", "川味小厨", "101003001001001", "人民广场", "104003", "川菜", "80", "1", "0", "0", "8.0", "10",
         "水煮鱼、宫保鸡丁", "黄浦区人民路1号", "家庭聚会", 0.002},
        {"2", "金福酒家", "101003001001001", "人民广场", "104002", "粤菜", "150", "0", "1", "0", "9.5", "300",
         "虾饺、烧鹅", "黄浦区中山路2号", "朋友聚会", 0.004},
        {"3", "Sun&Moon西餐厅", "101003001001003", "新天地", "104015", "西餐", "200", "0", "0", "1", "7.0", "50",
         "黑椒牛排", "黄浦区马当路3号", "情侣约会", 0.008},
        {"4", "老街面馆", "101003001001003", "新天地", "104018", "小吃", "20", "1", "0", "0", "6.5", "120",
         "担担面、小笼包", "黄浦区川南路4号", "随便吃吃", 0.012},
        {"5", "蜀味坊", "101003001002", "徐汇区", "104003", "川菜", "60", "0", "0", "0", "8.8", "80", "麻婆豆腐",
         "徐汇区衡山路5号", "朋友聚会", 0.02},
        {"6", "无坐标小馆", "101003001002", "徐汇区", "104017", "快餐简餐", "30", "0", "0", "0", "7.5", "5",
         "黄焖鸡米饭", "徐汇区漕溪路6号", "随便吃吃", std::nullopt},
        {"7", "快餐七号", "101003001002", "徐汇区", "104017", "快餐简餐", "25", "0", "0", "0", "7.1", "7",
         "黄焖鸡米饭", "徐汇区漕溪路7号", "随便吃吃", 0.1},
        {"8", "快餐八号", "101003001002", "徐汇区", "104017", "快餐简餐", "26", "0", "0", "0", "7.2", "8",
         "黄焖鸡米饭", "徐汇区漕溪路8号", "随便吃吃", 0.1},
        {"9", "快餐九号", "101003001002", "徐汇区", "104017", "快餐简餐", "27", "0", "0", "0", "7.3", "9",
         "黄焖鸡米饭", "徐汇区漕溪路9号", "随便吃吃", 0.1},
        {"10", "快餐十号", "101003001002", "徐汇区", "104017", "快餐简餐", "28", "0", "0", "0", "7.4", "10",
         "黄焖鸡米饭", "徐汇区漕溪路10号", "随便吃吃", 0.1},
        {"11", "快餐十一号", "101003001002", "徐汇区", "104017", "快餐简餐", "29", "0", "0", "0", "7.6", "11",
         "黄焖鸡米饭", "徐汇区漕溪路11号", "随便吃吃", 0.1},
        {"12", "快餐十二号", "101003001002", "徐汇区", "104017", "快餐简餐", "31", "0", "0", "0", "7.7", "12",
         "黄焖鸡米饭", "徐汇区漕溪路12号", "随便吃吃", 0.1},
        {"13", "广州川菜馆", "101029001", "", "104003", "川菜", "70", "0", "0", "0", "8.1", "20", "回锅肉",
         "中山路13号", "朋友聚会", std::nullopt},
        {"14", "广州酒家", "101029001", "", "104002", "粤菜", "120", "0", "0", "0", "8.2", "30", "烧鹅",
         "解放路14号", "家庭聚会", std::nullopt},
    };
    for (const auto& row : rows) {
        DemoRestaurant r;
        r.id = row.id;
        r.title = row.title;
        // Cuts the place key to its city prefix. "101003001001001" becomes "101003001", and a key
        // that is already a city, such as "101029001", stays as it is.
        r.city = std::string(row.place).substr(0, 9);
        r.placeKey = row.place;
        r.area = row.area;
        r.cuisineId = row.cuisine;
        r.dish = row.dish;
        r.average = row.average;
        r.discount = row.discount;
        r.vouch = row.vouch;
        r.pepsi = row.pepsi;
        r.service = row.service;
        // produce gets the service score, so the two fields are always equal in this data.
        r.produce = row.service;
        r.blogCnt = row.blogCnt;
        r.maindish = row.maindish;
        r.address = row.address;
        r.styles = {row.style};
        r.star = "4";
        // The id is appended to a fixed prefix. Id "1" gives "021-55550001" and id "12" gives
        // "021-555500012".
        r.tel = "021-5555000" + std::string(row.id);
        // Restaurants 6, 13 and 14 have no north offset, so latitude, longitude and location are
        // left unset.
        if (row.north) {
            r.latitude = kCentreLat + *row.north;
            r.longitude = kCentreLong;
            // std::to_string prints six decimals. Restaurant 1 gives "31.232400,121.473700", from
            // 31.2304 + 0.002 and the centre longitude. At about 111.2 km per degree, 0.002 is
            // about 222 m and 0.1 is about 11 km.
            r.location = std::to_string(*r.latitude) + "," + std::to_string(*r.longitude);
        }
        d.restaurants.push_back(r);
    }
    return d;
}

}  // namespace razoz::test
