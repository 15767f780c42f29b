// A node map over memory, and shorthand for the small descriptions of the tests.
#pragma once

#include "tests/genapi/Exercise.h"
#include "tests/genapi/MemoryPort.h"

#include <gmock/gmock.h>

/// What a port throws when its device is gone.
struct DeviceLost
{
};

inline std::string Tag(const std::string& tag, const std::string& content)
{
    return '<' + tag + '>' + content + "</" + tag + '>';
}

inline std::string Tag(const std::string& tag, int64_t content)
{
    return Tag(tag, std::to_string(content));
}

inline std::string Node(const std::string& kind, const std::string& name, const std::string& content = "")
{
    return '<' + kind + " Name=\"" + name + "\">" + content + "</" + kind + '>';
}

/// The elements of a read-write register of the device. Elements that follow override them.
inline std::string At(int64_t address, int64_t length = 4)
{
    return Tag("Address", address) + Tag("Length", length) + Tag("AccessMode", "RW") + Tag("pPort", "Device");
}

inline std::string Held(const std::string& name, int64_t value, const std::string& more = "")
{
    return Node("Integer", name, Tag("Value", value) + more);
}

inline std::string Entry(const std::string& name, int64_t value, const std::string& more = "")
{
    return Node("EnumEntry", name, Tag("Value", value) + more);
}

inline std::string Variable(const std::string& name, const std::string& node)
{
    return Node("pVariable", name, node);
}

inline std::string Formula(const std::string& text)
{
    return Tag("Formula", "<![CDATA[" + text + "]]>");
}

inline std::string Repeated(const std::string& text, int count)
{
    std::string all;
    while (count-- > 0)
        all += text;
    return all;
}

/// A description of these nodes and of the port that their registers use.
inline std::string Description(const std::string& nodes)
{
    return Tag("RegisterDescription", Node("Port", "Device") + nodes);
}

/// The text of what `work` throws of a node map's failures; empty where it succeeds.
template <class Work>
std::string FailureOf(Work&& work)
{
    try
    {
        work();
    }
    catch (const GenICam::GenericException& failure)
    {
        return failure.what();
    }
    return {};
}

class CTestMap
{
public:
    explicit CTestMap(const std::string& nodes)
    {
        ref._LoadXMLFromString(Description(nodes));
        ref._Connect(&port, "Device");
    }

    template <class Interface = GenApi::INode>
    Interface& Get(const std::string& name) const
    {
        auto* const node = dynamic_cast<Interface*>(ref._GetNode(name));
        if (!node)
            throw std::logic_error("No node " + name + " of that type");
        return *node;
    }

    GenApi::IInteger& Int(const std::string& name) const { return Get<GenApi::IInteger>(name); }
    GenApi::IFloat& Float(const std::string& name) const { return Get<GenApi::IFloat>(name); }
    GenApi::EAccessMode Mode(const std::string& name) const { return Get(name).GetAccessMode(); }
    std::string Text(const std::string& name) const { return Get<GenApi::IValue>(name).ToString(); }
    void Set(const std::string& name, const std::string& text) const { Get<GenApi::IValue>(name).FromString(text); }

    /// Notes in `fired` each callback of these nodes.
    void Watch(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            Get(name).RegisterCallback([this](GenApi::INode* node) { fired.push_back(node->GetName()); });
    }

    CMemoryPort port;
    GenApi::CNodeMapRef ref;
    std::vector<std::string> fired;
};
