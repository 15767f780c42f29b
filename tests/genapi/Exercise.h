// Asks a node map for everything that it can give. A result and a GenICam exception are both fine; anything else
// reaches the caller.
#pragma once

#include "platform/genapi/GenApi.h"

#include <sstream>

namespace Exercise
{
using namespace GenApi;

/// Longer registers and strings would only make the exercise slow.
constexpr int64_t kMaxLength = 1 << 16;

// Gives each call a try block of its own, so that a failure in one does not skip those after it.
// The fold over the comma runs them from left to right. An exception that is not a GenICam one
// leaves at once and the remaining calls do not run.
template <class... Calls>
void Try(Calls... calls)
{
    const auto attempt = [](auto& call) {
        try
        {
            call();
        }
        catch (const GenICam::GenericException&)
        {
        }
    };
    (attempt(calls), ...);
}

// The map must be loaded, since its pointer is used without a check.
inline NodeList_t NodesOf(const CNodeMapRef& map)
{
    NodeList_t nodes;
    map._Ptr->GetNodes(nodes);
    return nodes;
}

inline bool IsShort(INode* node)
{
    // Stays false if asking for the length throws, so that a node of unknown size is skipped.
    bool isShort = false;
    auto* const bytes = dynamic_cast<IRegister*>(node);
    auto* const text = dynamic_cast<IString*>(node);
    // The register interface goes first, so a node that is both register and string is measured by
    // its length in bytes. A node that is neither counts as 0 and passes.
    Try([&] { isShort = (bytes ? bytes->GetLength() : text ? text->GetMaxLength() : 0) <= kMaxLength; });
    return isShort;
}

inline void Read(INode* node)
{
    NodeList_t nodes;
    // Stands outside Try, as do GetEntries and GetFeatures below, so even a GenICam exception from
    // these lists reaches the caller.
    node->GetParents(nodes);
    Try([&] { node->GetName(); }, [&] { node->GetDisplayName(); }, [&] { node->GetVisibility(); },
        [&] { node->GetAccessMode(); });
    // Names and access mode are asked for before this check because they do not depend on the size
    // of the content.
    if (!IsShort(node))
        return;

    // The casts are separate tests and not alternatives, because one node can have several of
    // these interfaces. An integer register is value, integer and register at once.
    if (auto* const value = dynamic_cast<IValue*>(node))
        Try([&] { value->ToString(); }, [&] { value->ToString(true, true); });
    if (auto* const integer = dynamic_cast<IInteger*>(node))
        Try([&] { integer->GetValue(true); }, [&] { integer->GetMin(); }, [&] { integer->GetMax(); },
            [&] { integer->GetInc(); });
    if (auto* const real = dynamic_cast<IFloat*>(node))
        Try([&] { real->GetValue(true); }, [&] { real->GetMin(); }, [&] { real->GetMax(); }, [&] { real->GetInc(); },
            [&] { real->GetUnit(); });
    if (auto* const enumeration = dynamic_cast<IEnumeration*>(node))
    {
        enumeration->GetEntries(nodes);
        for (INode* entry : nodes)
            Try([&] { enumeration->GetEntryByName(dynamic_cast<IEnumEntry&>(*entry).GetSymbolic()); });
    }
    if (auto* const bytes = dynamic_cast<IRegister*>(node))
        Try([&] {
            // The length is bounded by the check above, but it is asked for again here and may
            // throw, so it belongs inside Try.
            std::vector<uint8_t> buffer(static_cast<size_t>(bytes->GetLength()));
            bytes->Get(buffer.data(), std::ssize(buffer));
        });
    if (auto* const category = dynamic_cast<ICategory*>(node))
    {
        FeatureList_t features;
        category->GetFeatures(features);
    }
}

// Nothing is put back afterwards: the node keeps the last value that it accepted, and a command is
// really executed.
inline void Write(INode* node)
{
    if (!IsShort(node))
        return;
    if (auto* const value = dynamic_cast<IValue*>(node))
        Try([&] { value->FromString(value->ToString()); }, [&] { value->FromString("1", false); });
    // Each end is fetched in the same call that writes it, so a maximum that cannot be had does
    // not prevent the attempt with the minimum.
    if (auto* const integer = dynamic_cast<IInteger*>(node))
        Try([&] { integer->SetValue(integer->GetMax()); }, [&] { integer->SetValue(integer->GetMin()); });
    if (auto* const real = dynamic_cast<IFloat*>(node))
        Try([&] { real->SetValue(real->GetMax()); }, [&] { real->SetValue(real->GetMin()); },
            [&] { real->SetValue(2.5); });
    if (auto* const command = dynamic_cast<ICommand*>(node))
        Try([&] { command->Execute(); });
}

inline std::string StoreBag(const CNodeMapRef& map)
{
    CFeatureBag bag;
    // Not wrapped in Try, so a failure while storing reaches the caller.
    bag.StoreToBag(map._Ptr);
    std::ostringstream text;
    text << bag;
    return text.str();
}

/// Returns the error texts.
inline GenICam::gcstring_vector LoadBag(const CNodeMapRef& map, const std::string& text)
{
    CFeatureBag bag;
    std::istringstream(text) >> bag;
    GenICam::gcstring_vector errors;
    // With a list given, features that cannot be applied are reported there and loading goes on.
    // The port's own exceptions still pass through.
    bag.LoadFromBag(map._Ptr, false, &errors);
    return errors;
}
} // namespace Exercise
