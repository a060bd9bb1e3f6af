#pragma once
// First letters of pinyin readings, for finding a city by a letter.
#include <string>

// The lower-case first letter of the reading of a character from U+4E00 to U+9FA5, from the
// bundle's table ("hanzi_initials.dat"); '#' for any other code unit or when the table is
// missing.
char hanziInitial(char16_t c);

// The letter a city files under: fixed for the cities whose first character reads otherwise
// on its own, else the upper-cased initial of the first character.
char cityInitial(const std::string& name);

// A search text is a letter search when it starts with an ASCII letter.
bool isLetterSearch(const std::string& text);

// The title of the one section of search results: the upper-cased text of a letter search,
// else the upper-cased initial of the text's first character.
std::string searchSectionTitle(const std::string& text);

// Whether a city matches a search text: a letter search compares the city's initial with the
// whole upper-cased text (so only one letter can match), any other text looks for the text
// inside the name.
bool cityMatchesSearch(const std::string& name, const std::string& text);
