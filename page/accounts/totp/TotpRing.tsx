const RADIUS = 9;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export interface TotpRingProps {
  secondsLeft: number;
  period: number;
}

/** Countdown to the next code: an arc from the top, clockwise, with the seconds in the centre. */
export function TotpRing({ secondsLeft, period }: TotpRingProps) {
  const urgent = secondsLeft <= 5;
  const visible = Math.min(1, Math.max(0, secondsLeft / period));
  return (
    <span
      className={"totp-ring-box" + (urgent ? " urgent" : "")}
      role="img"
      aria-label={"还剩 " + secondsLeft + " 秒"}
      data-urgent={urgent || undefined}
    >
      <svg
        className={"totp-ring" + (urgent ? " urgent" : "")}
        viewBox="0 0 26 26"
        width={26}
        height={26}
        aria-hidden="true"
      >
        <circle className="totp-track" cx={13} cy={13} r={RADIUS} />
        <circle
          className="totp-arc"
          cx={13}
          cy={13}
          r={RADIUS}
          strokeDasharray={CIRCUMFERENCE}
          strokeDashoffset={CIRCUMFERENCE * (1 - visible)}
        />
      </svg>
      <span className="totp-ring-seconds" aria-hidden="true">
        {secondsLeft}
      </span>
    </span>
  );
}
