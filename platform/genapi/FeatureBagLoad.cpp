#include "platform/genapi/BagRun.h"
#include "platform/genapi/FeatureBag.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace GenApi
{
namespace
{
using Line = CFeatureBag::Line;

constexpr int kMaxPasses = 16;

/// A float that was set to an end of its range comes back from a register of four bytes a little beyond it.
std::string WithinRange(COperation& operation, CNode& node, const std::string& text)
{
    if (const auto stored = node.IsFloat() && IsWritable(node.Access(operation)) ? ParseNumber(text) : std::nullopt)
    {
        for (const ELimit end : {ELimit::Min, ELimit::Max})
        {
            const CNumber limit = node.Limit(operation, end);
            const bool beyond = end == ELimit::Min ? !(limit <= *stored) : !(*stored <= limit);
            if (beyond && std::abs(limit.Float()) <= std::numeric_limits<float>::max() &&
                static_cast<float>(limit.Float()) == stored->Float())
                return limit.ToString();
        }
    }
    return text;
}

/// No order of the lines suits every state of the device: a width may fit only once the offset is set, and a binning
/// may change a width that was set before it. So the first pass writes every line, and further passes write what
/// differs, until nothing does or a pass goes like the one before it.
class CLoading : CBagRun
{
public:
    CLoading(INodeMap* map, std::span<const Line> lines, bool askForErrors)
        : CBagRun(map), m_lines(lines), m_askForErrors(askForErrors)
    {
    }

    GenICam::gcstring_vector Run()
    {
        std::vector<EOutcome> previous = Pass(true);
        for (int pass = 1; pass < kMaxPasses; ++pass)
        {
            std::vector<EOutcome> outcomes = Pass(false);
            if (outcomes == previous || std::count(outcomes.begin(), outcomes.end(), EOutcome::Written) == 0)
                break;
            previous = std::move(outcomes);
        }
        return std::move(m_errors);
    }

private:
    enum class EOutcome : uint8_t
    {
        Settled,
        Written,
        Failed
    };

    std::vector<EOutcome> Pass(bool writeAll)
    {
        m_errors.clear();
        m_reported.clear();
        m_astray.clear();
        std::vector<EOutcome> outcomes;
        outcomes.reserve(m_lines.size());
        for (const Line& line : m_lines)
            outcomes.push_back(Apply(line, writeAll));
        return outcomes;
    }

    EOutcome Apply(const Line& line, bool writeAll)
    {
        RequireModesty();
        CNode* const node = m_map.Find(line.name);
        if (!node)
            return Report(line, "The device has no such feature");

        // Written now, the value would end up with whatever the selector happens to stand on.
        if (!m_astray.empty())
            for (const CNode* selector : m_map.SelectorsOf(*node))
                if (m_astray.contains(selector))
                    return Report(line, "Its selector " + selector->Name() + " could not be set");

        m_astray.erase(node);
        if (!writeAll && !m_refused.contains(&line) && Holds(*node, line.value))
            return EOutcome::Settled;

        bool writable = false;
        const auto failure = Attempt(true, [&](COperation& operation) {
            operation.askForErrors = m_askForErrors;
            writable = IsWritable(node->Access(operation));
            node->StoreText(operation, WithinRange(operation, *node, line.value));
        });
        if (!failure)
        {
            m_refused.erase(&line);
            return EOutcome::Written;
        }

        // A device may well hold a value that its description would not let anyone write.
        const bool holds = Holds(*node, line.value);
        if (holds && writable && !m_askForErrors)
            return EOutcome::Settled;
        if (!holds && node->IsSelector())
            m_astray.insert(node);
        m_refused.insert(&line);
        return Report(line, *failure);
    }

    bool Holds(CNode& node, const std::string& value) { return TextOf(node) == value; }

    EOutcome Report(const Line& line, const std::string& reason)
    {
        if (m_reported.insert(line.name).second)
            m_errors.push_back("Cannot set " + line.name + " to \"" + line.value + "\": " + reason);
        return EOutcome::Failed;
    }

    std::span<const Line> m_lines;
    bool m_askForErrors;
    std::set<const Line*> m_refused; // The lines whose last write failed.

    // These tell of the present pass.
    GenICam::gcstring_vector m_errors;
    std::set<std::string_view> m_reported;
    std::set<const CNode*> m_astray; // Selectors that do not stand where the bag wants them.
};
} // namespace

bool CFeatureBag::LoadFromBag(INodeMap* pNodeMap, bool Verify, GenICam::gcstring_vector* pErrorList)
{
    const GenICam::gcstring_vector errors = CLoading(pNodeMap, m_lines, Verify).Run();
    if (pErrorList)
        pErrorList->insert(pErrorList->end(), errors.begin(), errors.end());
    return errors.empty();
}
} // namespace GenApi
