#include "report/TemplateTags.h"

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string TemplateTag::spelled() const {
    return "{{" + (isField() ? dataSet + "." + name : name) + "}}";
}

TaggedText parseTags(std::string_view text) {
    TaggedText parsed;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find("{{", i);
        std::size_t close = open == std::string_view::npos ? open : text.find("}}", open + 2);
        if (close == std::string_view::npos) {
            literal.append(text.substr(i));
            break;
        }
        literal.append(text.substr(i, open - i));
        std::string_view inner = trimmed(text.substr(open + 2, close - open - 2));
        TemplateTag tag;
        std::size_t dot = inner.find('.');
        if (dot == std::string_view::npos) {
            tag.name = inner;
        } else {
            tag.dataSet = trimmed(inner.substr(0, dot));
            tag.name = trimmed(inner.substr(dot + 1));
        }
        parsed.literals.push_back(std::move(literal));
        literal.clear();
        parsed.tags.push_back(std::move(tag));
        i = close + 2;
    }
    parsed.literals.push_back(std::move(literal));
    return parsed;
}
