// What the log must say when the translation service fails, as the tests
// expect it: written out here once, apart from the client's own texts.
#pragma once

namespace tradutor::test {

inline constexpr const char* kAllBlocked =
    "o serviço de tradução está recusando pedidos deste computador por enquanto; tente novamente "
    "mais tarde";
inline constexpr const char* kInvalid = "resposta inválida do serviço de tradução";
inline constexpr const char* kNoConnection = "sem conexão com o serviço de tradução";
inline constexpr const char* kTimedOut = "o serviço de tradução não respondeu a tempo";

}  // namespace tradutor::test
