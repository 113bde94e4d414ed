// The engine's form of named fields and files, encoded for a POST body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

class WebForm {
  public:
    WebForm();

    void AddField(std::string fieldName, std::string value);
    void AddBinaryData(std::string fieldName, std::vector<std::uint8_t> contents,
                       std::string fileName = {}, std::string mimeType = {});

    // URL-encoded while the form holds only fields; multipart once it holds a file.
    std::vector<std::uint8_t> data() const;
    std::string contentType() const;
    bool multipart() const { return !files_.empty(); }

  private:
    struct Field {
        std::string name, value;
    };
    struct File {
        std::string name;
        std::vector<std::uint8_t> contents;
        std::string fileName, mimeType;
    };
    std::vector<Field> fields_;
    std::vector<File> files_;
    std::string boundary_;
};

// Percent-encoding of a form value (space as '+').
std::string FormEscape(const std::string& text);

}  // namespace web
