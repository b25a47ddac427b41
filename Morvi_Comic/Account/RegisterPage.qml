import QtQuick
import MorviComic.Account

// Registration as the account flow pushes it, by this file: the flow names neither the screen
// nor its view model, so the sign-in form is built without them.
RegisterView {
    id: page
    required property AccountServices services

    viewModel: RegisterViewModel {
        services: page.services
    }
}
