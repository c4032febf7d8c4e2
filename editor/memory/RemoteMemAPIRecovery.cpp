// A transfer's recovery from lost messages, passed to the open route's
// encoder under the memory lock (the memory-then-encoder order of every
// other call into the encoder). Without a route there is nothing to recover.
#include "editor/memory/RemoteMemAPI.h"

#include <mutex>

namespace {
using Locker = std::lock_guard<std::recursive_mutex>;
} // namespace

void RemoteMemAPI::armTransferRecovery(bool armed)
{
    Locker lock(m_memoryLock);
    if (m_encoder)
        m_encoder->armRecovery(armed);
}

bool RemoteMemAPI::isRecoveringTransfer()
{
    Locker lock(m_memoryLock);
    return m_encoder && m_encoder->recovering();
}

bool RemoteMemAPI::takeBulkAcknowledge()
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->takeAcknowledge() : true;
}

LinkRecovery::DumpAnswer RemoteMemAPI::takeDumpAnswer(int bank, int templ, bool whole)
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->takeDump(bank, templ, whole) : LinkRecovery::DumpAnswer::NotTracked;
}

bool RemoteMemAPI::takeParamAnswer(unsigned char mid, unsigned char low)
{
    Locker lock(m_memoryLock);
    return m_encoder && m_encoder->takeParamAnswer(mid, low);
}

bool RemoteMemAPI::hasUnansweredMessages()
{
    Locker lock(m_memoryLock);
    return m_encoder && m_encoder->hasUnanswered();
}

LinkRecovery::Resend RemoteMemAPI::resendUnanswered()
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->resendUnanswered() : LinkRecovery::Resend::Nothing;
}

int RemoteMemAPI::linkQuietMs()
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->quietMs() : EncoderLink::kDefaultQuietMs;
}

std::int64_t RemoteMemAPI::linkResendDueMs()
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->resendDueMs() : 0;
}

int RemoteMemAPI::linkResends()
{
    Locker lock(m_memoryLock);
    return m_encoder ? m_encoder->resends() : 0;
}
