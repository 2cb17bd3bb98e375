// Keeps a failure while drawing one part of the window inside that part: it shows a notice in
// its place and the rest of the window goes on working.
import { Component, type ReactNode } from "react";

export const VIEW_FAILED_TEXT = "这部分没能显示出来，窗口的其他部分还能正常使用。";

export interface ErrorBoundaryProps {
  children: ReactNode;
  /** A change of this value draws the children again after a failure. */
  resetKey?: unknown;
  /** Adds a "关闭" button to the notice, for parts the user opened on top of the window. */
  onClose?: () => void;
  /** Places the notice, for parts that need a frame of their own (a dialog). */
  frame?: (notice: ReactNode) => ReactNode;
}

interface ErrorBoundaryState {
  failed: boolean;
  resetKey: unknown;
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<ErrorBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(
    props: ErrorBoundaryProps,
    state: ErrorBoundaryState,
  ): Partial<ErrorBoundaryState> | null {
    return Object.is(props.resetKey, state.resetKey)
      ? null
      : { failed: false, resetKey: props.resetKey };
  }

  private readonly retry = () => this.setState({ failed: false });

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    const { onClose, frame } = this.props;
    const notice = (
      <div className="view-failure" role="alert">
        <p>{VIEW_FAILED_TEXT}</p>
        <div className="view-failure-actions">
          <button type="button" className="btn secondary" onClick={this.retry}>
            重试
          </button>
          {onClose && (
            <button type="button" className="btn secondary" onClick={onClose}>
              关闭
            </button>
          )}
        </div>
      </div>
    );
    return frame ? frame(notice) : notice;
  }
}
