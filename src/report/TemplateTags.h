#pragma once

#include <string>
#include <string_view>
#include <vector>

// The tags of the template language in a cell's text: "{{ZTable1.SIGNAL_1}}" is a field of a
// data set's record, "{{ReportCaption}}" a named value. A cell holding nothing but one tag gets
// the value itself (number, date-time, text); tags within other text are replaced by their text.
struct TemplateTag {
    std::string dataSet; // empty for a named value
    std::string name;    // column or value name

    bool isField() const { return !dataSet.empty(); }
    std::string spelled() const; // as written, for messages: "{{ZTable1.SN}}"
};

struct TaggedText {
    // literals[i] precedes tags[i]; literals has one element more than tags.
    std::vector<std::string> literals;
    std::vector<TemplateTag> tags;

    bool hasTags() const { return !tags.empty(); }
    bool isSingleTag() const { return tags.size() == 1 && literals[0].empty() && literals[1].empty(); }
};

TaggedText parseTags(std::string_view text);
