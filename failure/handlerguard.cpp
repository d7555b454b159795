#include "failure/handlerguard.h"

#include "failure/failure.h"
#include "failure/failuredisplay.h"

#include <exception>

HandlerGuard::HandlerGuard(FailureDisplay &display) : m_display(display) {}

void HandlerGuard::run(const std::function<void()> &work) noexcept
{
    QString message;
    try {
        work();
        return;
    } catch (const Failure &failure) {
        message = failure.message();
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown failure");
    }
    try {
        m_display.showFailure(message);
    } catch (...) {
        // Nothing is left to tell the writer with; the handler ends here all the same.
    }
}
