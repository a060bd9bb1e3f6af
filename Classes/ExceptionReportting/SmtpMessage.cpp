/*
 * Turns one SmtpMessage's fields into a kit::smtp session and mail and sends it. Each send2 call
 * tries only the first port still listed and removes it from relayPorts. The outcome reaches the
 * delegate, while it still exists, as messageSent or messageFailed, and send2 returns true only on
 * success.
 */
#include "Classes/ExceptionReportting/SmtpMessage.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/net/Smtp.h"

namespace {

// A part without the key contributes an empty string.
std::string partValue(const SmtpMessage::PartDict& part, const char* key) {
    auto it = part.find(key);
    return it == part.end() ? std::string() : it->second;
}

}  // namespace

// Localizes both texts through the main bundle before handing them to the delegate. It always
// returns false so that callers can return its result.
bool SmtpMessage::fail(int code, const std::string& description, const std::string& suggestion) {
    SmtpError error{kErrorDomain, code, kit::Bundle::main().localizedString(description),
                    kit::Bundle::main().localizedString(suggestion)};
    if (auto d = delegate.lock()) d->messageFailed(*this, error);
    return false;
}

bool SmtpMessage::send2() {
    // An empty port list fails without any connection attempt, so a message whose ports all failed
    // reports a connection failure.
    if (relayPorts.empty())
        return fail(kSmtpConnectionFailed, "Unable to connect to the server.", "Try sending your message again later.");
    const int port = static_cast<uint16_t>(relayPorts.front());
    // The port is removed before the attempt. A second send2 call therefore tries the next port;
    // for example, with [25,465,587], the calls try 25, then 465, then 587.
    relayPorts.erase(relayPorts.begin());
    kit::Log::info("C: Attempting to connect to server at: " + relayHost + ":" + std::to_string(port));

    kit::smtp::Session session;
    session.host = relayHost;
    session.port = port;
    session.authenticate = requiresAuth;
    session.login = login;
    session.password = pass;
    // When security is not required, TLS is used only if the server offers it.
    session.security = wantsSecure ? kit::smtp::Security::Required : kit::smtp::Security::IfOffered;

    kit::smtp::Mail mail;
    mail.from = fromEmail;
    mail.to = {toEmail};
    mail.subject = subject;
    for (const PartDict& p : parts)
        mail.parts.push_back({partValue(p, kSKSMTPPartContentTypeKey), partValue(p, kSKSMTPPartContentTransferEncodingKey),
                              partValue(p, kSKSMTPPartContentDispositionKey), partValue(p, kSKSMTPPartMessageKey)});

    const kit::smtp::Result result = kit::smtp::send(session, mail);
    switch (result.kind) {
        case kit::smtp::Result::Kind::None:
            if (auto d = delegate.lock()) d->messageSent(*this);
            return true;
        case kit::smtp::Result::Kind::ConnectionFailed:
        // A timeout is reported as a connection failure.
        case kit::smtp::Result::Kind::TimedOut:
            return fail(kSmtpConnectionFailed, "Unable to connect to the server.", "Try sending your message again later.");
        case kit::smtp::Result::Kind::AuthenticationFailed:
            return fail(kSmtpAuthenticationFailed, "Invalid username or password.", "Go to Email Preferences in the application and re-enter your username and password.");
        // Any other result kind counts as a delivery failure, and the library's message is
        // appended to the description.
        default:
            return fail(kSmtpDeliveryFailed, "Unable to send the message: " + result.message,
                        "Try sending your message again later.");
    }
}
