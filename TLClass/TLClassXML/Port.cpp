/*
 * Carries the register accesses of a node map to the producer, and turns a closed port, a producer
 * error or a short transfer into an exception.
 */
#include "TLClass/TLClassXML/Port.h"

#include "TLClass/TLClassMain/GenTLErrrorCodeVerifier.h"

namespace
{

template <class Call>
void Transfer(const CGenTLLib* lib, int64_t length, const SourcePlace& place, Call call)
{
    if (lib == nullptr)
        throw CInvalidHandleError("The port has been closed", place);

    const auto asked = static_cast<size_t>(length);
    // Goes in as the bytes wanted and comes out as the bytes moved. If 2 of 4 bytes arrived,
    // accepting them would let the caller use a half-filled buffer.
    size_t done = asked;
    Verifier::ThrowExceptionIfFailed(call(&done), lib, place);
    if (done < asked)
    {
        throw CUnexpectedError(
            "The port transferred " + std::to_string(done) + " of " + std::to_string(asked) + " bytes", place);
    }
}

} // namespace

void CPort::Read(void* buffer, int64_t address, int64_t length)
{
    Transfer(m_lib, length, QV_HERE, [&](size_t* size) { return m_lib->GCReadPort(m_handle, address, buffer, size); });
}

void CPort::Write(const void* buffer, int64_t address, int64_t length)
{
    Transfer(m_lib, length, QV_HERE, [&](size_t* size) { return m_lib->GCWritePort(m_handle, address, buffer, size); });
}
