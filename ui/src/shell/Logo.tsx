// The program's logo: a speech bubble with three bars inside and three lines beside it,
// in a softly tinted rounded square.

export function Logo({ size = 96 }: { size?: number }) {
  return (
    <svg
      className="logo"
      width={size}
      height={size}
      viewBox="0 0 96 96"
      role="img"
      aria-label="Quillora"
      xmlns="http://www.w3.org/2000/svg"
    >
      <rect x="2" y="2" width="92" height="92" rx="22" fill="#6366f1" fillOpacity="0.12" />
      <rect
        x="2.5"
        y="2.5"
        width="91"
        height="91"
        rx="21.5"
        fill="none"
        stroke="#6366f1"
        strokeOpacity="0.3"
      />
      <path
        d="M20 28a8 8 0 0 1 8-8h26a8 8 0 0 1 8 8v20a8 8 0 0 1-8 8H36l-10 9v-9h0a8 8 0 0 1-6-7.7z"
        fill="none"
        stroke="#6366f1"
        strokeWidth="4"
        strokeLinejoin="round"
      />
      <g stroke="#818cf8" strokeWidth="4" strokeLinecap="round">
        <line x1="32" y1="33" x2="32" y2="43" />
        <line x1="41" y1="29" x2="41" y2="47" />
        <line x1="50" y1="33" x2="50" y2="43" />
      </g>
      <g stroke="#818cf8" strokeWidth="3.5" strokeLinecap="round">
        <line x1="68" y1="30" x2="78" y2="30" />
        <line x1="68" y1="38" x2="76" y2="38" />
        <line x1="68" y1="46" x2="78" y2="46" />
      </g>
    </svg>
  );
}
