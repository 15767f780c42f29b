// Matchers for callables that must throw: EXPECT_THAT([&] { stream->StartGrab(); }, FailsWithStatus(-6, "closed")).
#pragma once

#include <quovar/QuovarException.h>

#include <gmock/gmock.h>

#include <string>

/// An Error with exactly this message.
template <class Error>
auto FailsWith(const std::string& message)
{
    return testing::ThrowsMessage<Error>(testing::StrEq(message));
}

/// A CQuovarException with this status and with the text in its message.
inline auto FailsWithStatus(int32_t status, const std::string& text = "")
{
    return testing::Throws<CQuovarException>(
        testing::AllOf(testing::Property(&CQuovarException::GetErrorCode, status),
                       testing::Property(&CQuovarException::what, testing::HasSubstr(text))));
}

inline auto FailsOnNullPointer()
{
    return testing::AllOf(FailsWithStatus(-1), FailsWith<CQuovarException>("Access through NULL pointer"));
}
