// The result records of the cloud object operations.
#pragma once

#include <string>

namespace K_SDK {

// Carry an operation's outcome to its callback: code 0 marks success for the plain result, while
// the head result also needs the object to exist, so a caller should ask IsSuc() rather than read
// code.
class CosRet {
  public:
    CosRet() = default;
    CosRet(int code_, std::string msg_) : code(code_), msg(std::move(msg_)) {}
    virtual ~CosRet() = default;
    virtual bool IsSuc() const { return code == 0; }

    int code = 0;
    std::string msg;
    std::string putFullUrl;
};

class CosHeadRet : public CosRet {
  public:
    enum class HeadRetType { HasData = 0, NoData = 1, Error = 2 };

    CosHeadRet() = default;
    // Status 404 gives code 0 with NoData, yet IsSuc() is false; 500 gives code -1 with Error.
    CosHeadRet(int statusCode_, int errorCode_, std::string msg_)
        : CosRet(statusCode_ == 404 ? 0 : -1, std::move(msg_)),
          statusCode(statusCode_),
          errorCode(errorCode_),
          _type(statusCode_ == 404 ? HeadRetType::NoData : HeadRetType::Error) {}
    bool IsSuc() const override { return code == 0 && _type == HeadRetType::HasData; }
    HeadRetType Type() const { return _type; }
    void set_Type(HeadRetType t) { _type = t; }

    int statusCode = 0;
    int errorCode = 0;
    HeadRetType _type = HeadRetType::HasData;
};

}  // namespace K_SDK
