#include "platform/genapi/BagRun.h"
#include "platform/genapi/FeatureBag.h"
#include "platform/genapi/ValueNodes.h"

#include <map>

namespace GenApi
{
namespace
{
using Line = CFeatureBag::Line;

/// A selector with more values than a lookup table of 16 bits has no real range, only that of its register. It is left
/// where it stands, as is one that would take its features beyond so many combinations.
constexpr uint64_t kMaxSelectorValues = 1 << 16;
constexpr uint64_t kMaxCombinations = 1 << 18;
constexpr size_t kMaxSelectorDepth = 32;
constexpr size_t kMaxBagBytes = size_t{64} << 20;

bool HoldsSetting(const CNode& node)
{
    const EInterfaceType type = node.GetPrincipalInterfaceType();
    return node.IsStreamable() && (type == intfIInteger || type == intfIFloat || type == intfIBoolean ||
                                   type == intfIEnumeration || type == intfIString || type == intfIRegister);
}

/// Nothing where there are more than `most`, or where they cannot be counted.
std::vector<int64_t> ValuesOf(COperation& operation, CNode& selector, uint64_t most)
{
    std::vector<int64_t> values;
    const EInterfaceType type = selector.GetPrincipalInterfaceType();
    if (type == intfIEnumeration)
    {
        for (CEnumEntryNode* entry : static_cast<CEnumerationNode&>(selector).AvailableEntries(operation))
            values.push_back(entry->GetValue());
    }
    else if (type == intfIInteger || type == intfIBoolean)
    {
        const int64_t min = selector.Limit(operation, ELimit::Min).Integer();
        const int64_t max = selector.Limit(operation, ELimit::Max).Integer();
        const int64_t increment = std::max<int64_t>(selector.Limit(operation, ELimit::Inc).Integer(), 1);
        const uint64_t last =
            (static_cast<uint64_t>(max) - static_cast<uint64_t>(min)) / static_cast<uint64_t>(increment);
        if (min <= max && last < most)
            for (int64_t step = 0; step <= static_cast<int64_t>(last); ++step)
                values.push_back(WrappingAdd(min, WrappingMultiply(step, increment)));
    }
    if (values.size() > most)
        values.clear();
    return values;
}

class CStoring : CBagRun
{
public:
    explicit CStoring(INodeMap* map) : CBagRun(map) {}

    std::vector<Line> Run()
    {
        for (const Group& group : Groups())
            VisitGroup(group);
        return std::move(m_lines);
    }

private:
    /// Features with the same selectors, which are turned once for all of them.
    struct Group
    {
        std::vector<CNode*> selectors;
        std::vector<CNode*> features;
    };

    std::vector<Group> Groups()
    {
        std::vector<Group> groups;
        std::map<std::vector<CNode*>, size_t> known;
        for (const auto& node : m_map.Nodes())
        {
            if (!HoldsSetting(*node))
                continue;
            RequireModesty();
            std::vector<CNode*> selectors = m_map.SelectorsOf(*node);
            if (selectors.size() > kMaxSelectorDepth)
                node->Fail<GenICam::RuntimeException>("has an absurd number of selectors");

            // A feature without selectors keeps its place, since makers order theirs as they should be written.
            const size_t group =
                selectors.empty() ? groups.size() : known.try_emplace(selectors, groups.size()).first->second;
            if (group == groups.size())
                groups.push_back({std::move(selectors), {}});
            groups[group].features.push_back(node.get());
        }
        return groups;
    }

    void VisitGroup(const Group& group)
    {
        // Turning a selector may move those below it, as when a shorter table pulls in the index.
        std::vector<std::pair<CNode*, int64_t>> innerSelectors;
        for (size_t i = 1; i < group.selectors.size(); ++i)
            if (const auto position = PositionOf(*group.selectors[i]))
                innerSelectors.emplace_back(group.selectors[i], *position);

        const size_t linesBefore = m_lines.size();
        Visit(group.selectors, group.features, kMaxCombinations);
        for (const auto& [selector, position] : innerSelectors)
            Restore(*selector, position, linesBefore);
    }

    void Visit(std::span<CNode* const> selectors, std::span<CNode* const> features, uint64_t combinations)
    {
        RequireModesty();
        if (selectors.empty())
        {
            for (CNode* feature : features)
                Record(*feature);
            return;
        }

        CNode& selector = *selectors.front();
        const auto original = PositionOf(selector);
        if (!original)
            return Visit(selectors.subspan(1), features, combinations);

        std::vector<int64_t> values;
        Attempt(false, [&](COperation& operation) {
            values = ValuesOf(operation, selector, std::min(combinations, kMaxSelectorValues));
        });
        if (values.empty())
            values = {*original};

        const size_t linesBefore = m_lines.size();
        try
        {
            for (const int64_t value : values)
                VisitValue(selectors, value, features, combinations / values.size());
        }
        catch (...)
        {
            RestoreAfterFailure(selector, *original);
            throw;
        }
        Restore(selector, *original, linesBefore);
    }

    void VisitValue(std::span<CNode* const> selectors, int64_t value, std::span<CNode* const> features,
                    uint64_t combinations)
    {
        RequireModesty();
        CNode& selector = *selectors.front();
        auto text = Turn(selector, value, true) ? std::nullopt : TextOf(selector);
        if (!text)
            return;

        Add(selector, std::move(*text));
        const size_t linesBefore = m_lines.size();
        Visit(selectors.subspan(1), features, combinations);
        if (m_lines.size() == linesBefore)
            m_lines.pop_back();
    }

    /// Nothing for a selector that cannot be turned.
    std::optional<int64_t> PositionOf(CNode& selector)
    {
        std::optional<int64_t> position;
        Attempt(false, [&](COperation& operation) {
            if (!selector.IsFloat() && selector.Access(operation) == RW)
                position = selector.Value(operation).Integer();
        });
        return position;
    }

    /// Turns the selector back, and has the bag do the same if it has grown since `linesBefore`.
    void Restore(CNode& selector, int64_t position, size_t linesBefore)
    {
        if (const auto failure = Turn(selector, position, false))
            throw GenICam::RuntimeException(*failure);
        if (m_lines.size() != linesBefore)
            if (auto text = TextOf(selector, true))
                Add(selector, std::move(*text));
    }

    /// Returns the text of a failure. A selector that has the value already is spared the write and its side effects.
    std::optional<std::string> Turn(CNode& selector, int64_t value, bool verify)
    {
        return Attempt(verify, [&](COperation& operation) {
            if (!IsReadable(selector.Access(operation)) || selector.Value(operation).Integer() != value)
                selector.Store(operation, value);
        });
    }

    void RestoreAfterFailure(CNode& selector, int64_t original) noexcept
    {
        try
        {
            Attempt(false, [&](COperation& operation) { selector.Store(operation, original); });
        }
        catch (...) // The first failure is the one to report.
        {
        }
    }

    void Record(CNode& feature)
    {
        RequireModesty();
        // A selector may start out on an entry that this device lacks, to which no load could turn it back.
        std::optional<std::string> text;
        Attempt(feature.IsSelector(), [&](COperation& operation) {
            if (feature.Access(operation) == RW)
                text = feature.Text(operation);
        });
        if (text)
            Add(feature, std::move(*text));
    }

    void Add(const CNode& node, std::string text)
    {
        m_bytes += node.Name().size() + text.size();
        if (m_bytes > kMaxBagBytes)
            throw GenICam::RuntimeException("The description makes the feature bag absurdly large");
        m_lines.push_back({node.Name(), std::move(text)});
    }

    std::vector<Line> m_lines;
    size_t m_bytes = 0;
};
} // namespace

int64_t CFeatureBag::StoreToBag(INodeMap* pNodeMap, int MaxNumEntries)
{
    m_lines = CStoring(pNodeMap).Run();
    m_name = CNodeMap::Of(pNodeMap).DeviceName();
    if (MaxNumEntries >= 0 && std::ssize(m_lines) > MaxNumEntries)
        m_lines.resize(static_cast<size_t>(MaxNumEntries));
    return std::ssize(m_lines);
}
} // namespace GenApi
