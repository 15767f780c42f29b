#pragma once

#include "platform/genapi/Node.h"

namespace GenApi
{
/// One storing or loading of a bag: many operations under one lock, of which each may fail by itself.
class CBagRun
{
protected:
    explicit CBagRun(INodeMap* map) : m_map(CNodeMap::Of(map)), m_lock(m_map.GetLock()), m_firstStep(m_map.Steps()) {}

    /// Runs `work` as one operation, and returns the text of its failure. What the port throws passes through.
    template <class Work>
    std::optional<std::string> Attempt(bool verify, Work&& work)
    {
        const uint64_t portFailures = m_map.PortFailures();
        COperation operation(m_map, verify);
        operation.askForErrors = false;
        try
        {
            operation.Spend(kStepsOfAnAttempt);
            operation.Modify([&] { work(operation); });
            return std::nullopt;
        }
        catch (const GenICam::GenericException& failure)
        {
            if (m_map.PortFailures() != portFailures)
                throw;
            return failure.what();
        }
    }

    /// Nothing where the node cannot be read.
    std::optional<std::string> TextOf(CNode& node, bool verify = false)
    {
        std::optional<std::string> text;
        Attempt(verify, [&](COperation& operation) { text = node.Text(operation); });
        return text;
    }

    /// Ends a run that a description has blown up.
    void RequireModesty() const
    {
        if (m_map.Steps() - m_firstStep > kMaxSteps)
            throw GenICam::RuntimeException("The description makes the feature bag absurdly laborious");
    }

    CNodeMap& m_map;

private:
    static constexpr uint64_t kStepsOfAnAttempt = 32;
    static constexpr uint64_t kMaxSteps = uint64_t{1} << 29;

    AutoLock m_lock;
    uint64_t m_firstStep;
};
} // namespace GenApi
