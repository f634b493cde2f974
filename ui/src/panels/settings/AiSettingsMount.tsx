// MOUNT POINT for the language-model provider settings. The AI settings store and its
// settings sections (the default provider's three buttons, and the Ollama, OpenAI and
// Claude boxes) belong to the AI panel's code in src/ai/; they are mounted here once that
// code is in the tree. Until then these sections say so instead of offering a second
// store whose keys the AI panel would not read.

export function DefaultProviderMount() {
  return (
    <div className="panel-box" data-mount="ai-default-provider">
      <h3 className="panel-box__title">Default AI Provider</h3>
      <p className="panel__note">The provider choice arrives with the AI tools.</p>
    </div>
  );
}

export function ProviderSettingsMount() {
  return (
    <div className="panel-box" data-mount="ai-provider-settings">
      <h3 className="panel-box__title">AI Settings</h3>
      <p className="panel__note">Ollama, OpenAI and Claude settings arrive with the AI tools.</p>
    </div>
  );
}
