/*
 * Collects named fields and files, then encodes them as a POST body and the Content-Type that goes
 * with it. One added file switches the whole form, plain fields included, from URL encoding to
 * multipart. The constructor draws the boundary once, so data() and contentType() agree and
 * repeated calls give the same result.
 */
#include "platform/web/web_form.h"

#include <random>

namespace web {

WebForm::WebForm() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    boundary_ = "----FormBoundary";
    for (int i = 0; i < 24; ++i)
        boundary_ += kHex[device() % 16];
}

void WebForm::AddField(std::string fieldName, std::string value) {
    fields_.push_back({std::move(fieldName), std::move(value)});
}

void WebForm::AddBinaryData(std::string fieldName, std::vector<std::uint8_t> contents,
                            std::string fileName, std::string mimeType) {
    // Runs before fieldName is moved below: field "shot" without a file name becomes "shot.dat".
    if (fileName.empty()) fileName = fieldName + ".dat";
    if (mimeType.empty()) mimeType = "application/octet-stream";
    files_.push_back(
        {std::move(fieldName), std::move(contents), std::move(fileName), std::move(mimeType)});
}

std::string FormEscape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken unsigned so that c >> 4 stays within 0 to 15. "a b&c" gives "a+b%26c", and a
    // non-ASCII UTF-8 letter gives one escape per byte.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::vector<std::uint8_t> WebForm::data() const {
    std::string out;
    if (!multipart()) {
        for (const Field& f : fields_) {
            if (!out.empty()) out += '&';
            out += FormEscape(f.name) + "=" + FormEscape(f.value);
        }
        return {out.begin(), out.end()};
    }
    for (const Field& f : fields_) {
        out += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + f.name +
               "\"\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n\r\n" + f.value + "\r\n";
    }
    // Files follow the fields, whatever order they were added in; contents are appended by range,
    // so zero bytes survive.
    for (const File& f : files_) {
        out += "--" + boundary_ + "\r\nContent-Disposition: form-data; name=\"" + f.name +
               "\"; filename=\"" + f.fileName + "\"\r\nContent-Type: " + f.mimeType + "\r\n\r\n";
        out.append(f.contents.begin(), f.contents.end());
        out += "\r\n";
    }
    // The trailing "--" tells the reader that no further part follows.
    out += "--" + boundary_ + "--\r\n";
    return {out.begin(), out.end()};
}

std::string WebForm::contentType() const {
    if (multipart()) return "multipart/form-data; boundary=" + boundary_;
    return "application/x-www-form-urlencoded";
}

}  // namespace web
