import QtQuick
import MorviComic.Account

// The password reset as the account flow pushes it, by this file: the flow names neither the
// screen nor its view model, so the sign-in form is built without them.
ForgotPasswordView {
    id: page
    required property AccountServices services

    viewModel: ForgotPasswordViewModel {
        services: page.services
    }
}
