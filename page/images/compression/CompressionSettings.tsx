// The rows of the settings dialog's picture compression card.
import { useId, type FormEvent } from "react";
import { settingsRowMark } from "../../ui/components";
import {
  compressionSettingsText as text,
  useCompressionSettings,
  type CompressionSettingsDeps,
} from "./useCompressionSettings";

export function CompressionSettings(props: CompressionSettingsDeps) {
  const settings = useCompressionSettings(props);
  const fieldId = useId();

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void settings.save();
  };

  return (
    <div className="compression-settings">
      <div className="settings-row" {...settingsRowMark}>
        <div>
          <strong>{text.countTitle}</strong>
          <small className="compression-count">
            {settings.off ? text.offCount : settings.count + text.countSuffix}
          </small>
        </div>
      </div>
      {settings.editing ? (
        <form
          className="settings-row compression-key-form"
          autoComplete="off"
          onSubmit={submit}
          {...settingsRowMark}
        >
          <label htmlFor={fieldId}>{text.keyTitle}</label>
          <input
            id={fieldId}
            className="field"
            type="password"
            value={settings.draft}
            placeholder={settings.off ? text.offPlaceholder : text.placeholder}
            spellCheck={false}
            autoComplete="off"
            autoCorrect="off"
            autoCapitalize="off"
            autoFocus
            onChange={(event) => settings.setDraft(event.target.value)}
          />
          <button className="btn primary" type="submit" disabled={settings.saving}>
            {text.save}
          </button>
          {settings.error !== "" && (
            <small className="compression-key-error" role="alert">
              {settings.error}
            </small>
          )}
        </form>
      ) : (
        <div className="settings-row" {...settingsRowMark}>
          <div>
            <strong>{text.keyTitle}</strong>
            <small className="compression-key-status">
              {settings.hasOwnKey ? text.ownKey : settings.off ? text.offKey : text.builtinKey}
            </small>
          </div>
          <button className="btn secondary" type="button" onClick={settings.startEditing}>
            {text.change}
          </button>
        </div>
      )}
    </div>
  );
}
