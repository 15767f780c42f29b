#pragma once

class CUnCopyable
{
public:
    CUnCopyable(const CUnCopyable&) = delete;
    CUnCopyable& operator=(const CUnCopyable&) = delete;

protected:
    CUnCopyable() = default;
    ~CUnCopyable() = default;
};
