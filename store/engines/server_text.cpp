/*
 * Rewrites SQL text and URI text for a store on a server, by scanning strings and without touching
 * a connection. One pass copies a statement while renumbering its placeholders and reports the
 * highest number. The other path pulls the passwords out of a URI, adds their percent-decoded
 * forms and overwrites each one found in a message. Nothing is kept between calls.
 */
#include "store/engines/server_text.h"

#include <cctype>
#include <vector>

namespace store {

std::string serverPlaceholders(const std::string& sql, int& parameters)
{
    std::string out;
    out.reserve(sql.size() + 8);
    int highest = 0;
    const size_t n = sql.size();
    for (size_t i = 0; i < n;) {
        const char c = sql[i];
        // Quoted text is copied whole, so a ? inside it is neither rewritten nor counted. A quote
        // that is never closed runs to the end of the statement.
        if (c == '\'' || c == '"') {
            // A doubled quote inside ends this piece and starts the next one: the text comes out the same.
            const size_t close = sql.find(c, i + 1);
            const size_t end = close == std::string::npos ? n : close + 1;
            out.append(sql, i, end - i);
            i = end;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const size_t close = sql.find('\n', i);
            const size_t end = close == std::string::npos ? n : close + 1;
            out.append(sql, i, end - i);
            i = end;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t close = sql.find("*/", i + 2);
            const size_t end = close == std::string::npos ? n : close + 2;
            out.append(sql, i, end - i);
            i = end;
        } else if (c == '?') {
            size_t digits = i + 1;
            while (digits < n && std::isdigit(static_cast<unsigned char>(sql[digits])))
                ++digits;
            // With "a = ? or b = ?5 or c = ?" the numbers come out as $1, $5 and $6, and
            // parameters gets 6. A repeated ?1 stays $1 and leaves highest alone.
            const int number = digits > i + 1 ? std::stoi(sql.substr(i + 1, digits - i - 1)) : highest + 1;
            if (number > highest)
                highest = number;
            out += '$';
            out += std::to_string(number);
            i = digits;
        } else {
            out += c;
            ++i;
        }
    }
    parameters = highest;
    return out;
}

std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Without two hex digits after it, a % is copied as it stands: "%41" gives "A", while "%4"
        // and "%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

/// The password as written in the URI's user part and in a password parameter.
std::vector<std::string> passwordsIn(const std::string& uri)
{
    std::vector<std::string> found;
    const size_t scheme = uri.find("://");
    if (scheme == std::string::npos)
        return found;
    const size_t start = scheme + 3;
    // The user part ends at the first '@', unless a '/' comes before it (as libpq reads it).
    const size_t at = uri.find_first_of("@/", start);
    if (at != std::string::npos && uri[at] == '@') {
        const size_t colon = uri.find(':', start);
        if (colon != std::string::npos && colon < at)
            found.push_back(uri.substr(colon + 1, at - colon - 1));
    }
    const size_t query = uri.find('?', start);
    // p stands on the '?' or '&' before a pair, hence the p + 1. The parameter's name is decoded
    // before the comparison, so "pass%77ord=x" counts as well.
    for (size_t p = query; p != std::string::npos && p < uri.size();) {
        const size_t next = uri.find('&', p + 1);
        const std::string pair = uri.substr(p + 1, next == std::string::npos ? std::string::npos : next - p - 1);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && percentDecoded(pair.substr(0, equals)) == "password")
            found.push_back(pair.substr(equals + 1));
        p = next;
    }
    // The count is fixed first because the loop appends to the vector it reads; otherwise it would
    // go on decoding its own results.
    const size_t written = found.size();
    for (size_t i = 0; i < written; ++i)
        found.push_back(percentDecoded(found[i]));
    return found;
}

}

std::string withoutPassword(std::string message, const std::string& uri)
{
    for (const std::string& password : passwordsIn(uri)) {
        if (password.empty())
            continue;
        // The search resumes after the eight asterisks just written. Starting again at the same
        // place would never end for a password such as "*".
        for (size_t at = message.find(password); at != std::string::npos; at = message.find(password, at + 8))
            message.replace(at, password.size(), "********");
    }
    return message;
}

}
