#pragma once

#include "TLClass/TLClassFeature/IFeatureControl.h"
#include "TLClass/TLClassXML/XMLAnalyzer.h"
#include "common/SourcePlace.h"

enum FEATURE_CONTROL_TYPE : uint32_t
{
    FEATURE_CONTROL_LOCAL_DEVICE = 1,
    FEATURE_CONTROL_REMOTE_DEVICE = 2,
    FEATURE_CONTROL_DATA_STREAM = 3,
};

/// The text for every use of a stream after its close.
constexpr const char* kStreamClosed = "DataStream object has been closed";

/// The node map behind a feature control, for as long as its device or stream is open. The control and its features
/// share it, so a feature can outlive its control and follows its stream to the node map of a new opening.
class CFeatureSource : CUnCopyable
{
public:
    struct Opening
    {
        uint64_t number; ///< Differs from that of every other opening of this source, and is never 0.
        NodeMapPtr nodeMap;
        GenTL::PORT_HANDLE port;
        const CGenTLLib* lib;
        std::unique_ptr<IFeatureControl> features; ///< Null after the close. The node map's lock guards it.
    };

    /// One call's hold on the opening. It checks that the library is initialised and the source open, and keeps a
    /// close on another thread waiting until the call is over.
    class CUse : CUnCopyable
    {
    public:
        CUse(const CFeatureSource& source, const SourcePlace& place);

        const Opening* operator->() const { return m_opening.get(); }

    private:
        const std::shared_ptr<const Opening> m_opening;
        const GenApi::AutoLock m_lock;
    };

    explicit CFeatureSource(FEATURE_CONTROL_TYPE kind) : m_kind(kind) {}

    // The owner's lifecycle lock orders these two.
    void Open(const NodeMapPtr& nodeMap, GenTL::PORT_HANDLE port, const CGenTLLib* lib);
    /// Waits for the calls in progress and unregisters every callback.
    void Close();

    FEATURE_CONTROL_TYPE GetKind() const { return m_kind; }

private:
    std::shared_ptr<const Opening> __GetOpening(const SourcePlace& place) const;
    [[noreturn]] void __ThrowClosed(const SourcePlace& place) const;

    const FEATURE_CONTROL_TYPE m_kind;
    uint64_t m_openings = 0;
    CSynchronized<std::shared_ptr<Opening>> m_opening;
};
